// The album-art loader against loopback servers, its art directory in a temporary one.
#include "localhttpserver.h"
#include "testmain.h"

#include <kelartloader.h>

#include <QNetworkProxy>
#include <QStandardItemModel>

#include <memory>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {
QByteArray png(Qt::GlobalColor color)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestArtLoader : public QObject
{
    Q_OBJECT
    struct Answer
    {
        bool ready;
        QString text; // the file, or the error
        int row;
    };
    using Route = LocalHttpServer::Route;

    QTemporaryDir tmp;
    QString artDir;
    int dirs = 0;
    QStandardItemModel model{4, 1};
    std::unique_ptr<LocalHttpServer> server;
    std::unique_ptr<KelArtLoader> loader;
    QList<Answer> answers;
    const QByteArray image = png(Qt::red);

    QString url(const QString& path) const { return server->url(path).toString(); }
    void newLoader()
    {
        loader = std::make_unique<KelArtLoader>();
        loader->setMaximumSize(4096);
        connect(loader.get(), &KelArtLoader::downloadOfArtReady, this,
                [this](const QString& path, const QModelIndex& index) {
                    answers.append({true, path, index.row()});
                });
        connect(loader.get(), &KelArtLoader::errorOccurred, this,
                [this](const QString& error, const QModelIndex& index) {
                    answers.append({false, error, index.row()});
                });
    }
    void ask(const QString& url, int row) { loader->getArtOfMusicItem(url, model.index(row, 0)); }
    QStringList artFiles() const
    {
        return QDir(artDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("kelmora.art.debug=false"));
    }

    void init()
    {
        qunsetenv("http_proxy");
        // Not there yet: the loader makes it, parents included.
        artDir = tmp.filePath(QStringLiteral("home/%1/art").arg(++dirs));
        qputenv("KELMORA_ART_DIR", artDir.toLocal8Bit());
        answers.clear();
        server = std::make_unique<LocalHttpServer>();
        QVERIFY(server->listen());
        const QByteArray big(64 * 1024, 'x');
        Route moved{{}, "text/plain", 302};
        moved.headers = "Location: /cover.png\r\n";
        Route loop = moved;
        loop.headers = "Location: /loop.png\r\n";
        Route stall{image};
        stall.stall = true;
        const QList<QPair<const char*, Route>> routes = {
            {"/cover.png", {image}},
            {"/a/cover.png", {png(Qt::green)}},
            {"/b/cover.png", {png(Qt::blue)}},
            {"/moved.png", moved},
            {"/loop.png", loop},
            {"/page.png", {"<html>Sign in</html>", "text/html"}},
            {"/empty.png", {}},
            {"/big.png", {big}},
            {"/endless.png", {big, "image/png", 200, true}},
            {"/stall.png", stall},
            {"/stall2.png", stall}};
        for (const auto& route : routes) {
            server->addRoute(QString::fromLatin1(route.first), route.second);
        }
        newLoader();
    }

    void cleanup()
    {
        loader.reset();
        server.reset();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    // Two indexes ask for one URL: one download, each answered once, the later first; asked
    // again, the URL is downloaded again (its key did not stay behind).
    void answersOnce_data()
    {
        QTest::addColumn<QString>("request"); // {host}: the server; {refused}: nobody
        QTest::addColumn<QString>("served");  // the path downloaded once per request
        QTest::addColumn<QString>("error");   // part of the error, "*" any, empty for success
        QTest::addColumn<int>("timeout");
        const auto row = [](const char* name, const char* request, const char* served,
                            const char* error, int timeout = 20000) {
            QTest::newRow(name) << QString::fromLatin1(request) << QString::fromLatin1(served)
                                << QString::fromLatin1(error) << timeout;
        };
        row("image", "http://{host}/cover.png", "/cover.png", "");
        row("printed differently", "HTTP://{host}/cover.png", "/cover.png", "");
        row("redirect", "http://{host}/moved.png", "/moved.png", "");
        row("redirect loop", "http://{host}/loop.png", "", "*");
        row("not found", "http://{host}/missing.png", "/missing.png", "*");
        row("refused", "http://{refused}/cover.png", "", "*");
        row("web page", "http://{host}/page.png", "/page.png", "not an image");
        row("empty", "http://{host}/empty.png", "/empty.png", "not an image");
        row("announced too large", "http://{host}/big.png", "/big.png", "larger than 4096");
        row("streamed too large", "http://{host}/endless.png", "/endless.png", "larger than 4096");
        row("stalled", "http://{host}/stall.png", "/stall.png", "timed out after 200 ms", 200);
    }
    void answersOnce()
    {
        QFETCH(QString, request);
        QFETCH(QString, served);
        QFETCH(QString, error);
        QFETCH(int, timeout);
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        request.replace(QLatin1String("{refused}"),
                        QStringLiteral("127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        request.replace(QLatin1String("{host}"), server->url(QString()).authority());
        loader->setTransferTimeout(timeout);
        for (int row = 0; row < 3; ++row) {
            ask(request, row);
            if (row > 0) {
                QTRY_COMPARE_WITH_TIMEOUT(answers.size(), row + 1, 10000);
                QCOMPARE(served.isEmpty() ? row : server->hits(served), row);
            }
        }
        for (int i = 0; i < answers.size(); ++i) {
            const Answer& answer = answers.at(i);
            QCOMPARE(answer.row, QList<int>({1, 0, 2}).at(i));
            QCOMPARE(answer.ready, error.isEmpty());
            if (answer.ready) {
                // Named after the URL asked for, whatever it redirected to.
                QCOMPARE(answer.text,
                         artDir + QLatin1Char('/') + request.section(QLatin1Char('/'), -1));
                QCOMPARE(contents(answer.text), image);
            } else {
                QVERIFY2(error == QLatin1String("*") || answer.text.contains(error),
                         qPrintable(answer.text));
            }
        }
        if (!error.isEmpty()) {
            QCOMPARE(artFiles(), QStringList());
        }
    }

    void existingFileUntouched()
    {
        const QString path = artDir + QStringLiteral("/cover.png");
        QFile old(path);
        QVERIFY(QDir().mkpath(artDir) && old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        ask(url(QStringLiteral("/cover.png")), 0);
        QTRY_COMPARE(answers.size(), 1);
        QVERIFY(answers.at(0).ready);
        QCOMPARE(answers.at(0).text, path);
        QCOMPARE(contents(path), QByteArray("old"));
    }

    // Two albums whose art has the same name each get their own, in this run and a later one.
    void sameNameOtherUrl()
    {
        const QString a = url(QStringLiteral("/a/cover.png"));
        const QString b = url(QStringLiteral("/b/cover.png"));
        ask(a, 0);
        ask(b, 1);
        QTRY_COMPARE(answers.size(), 2);
        newLoader();
        ask(b, 2);
        ask(a, 3);
        QTRY_COMPARE(answers.size(), 4);
        QVector<QByteArray> pictures(4);
        for (const Answer& answer : qAsConst(answers)) {
            QVERIFY(answer.ready);
            pictures[answer.row] = contents(answer.text);
        }
        const QByteArray green = png(Qt::green);
        const QByteArray blue = png(Qt::blue);
        QCOMPARE(pictures, QVector<QByteArray>({green, blue, blue, green}));
    }

    void unusableUrls_data()
    {
        QTest::addColumn<QString>("request"); // {server}: the server
        QTest::newRow("dot dot") << QStringLiteral("{server}/a/..");
        QTest::newRow("dot") << QStringLiteral("{server}/a/.");
        QTest::newRow("directory") << QStringLiteral("{server}/art/");
        QTest::newRow("too long") << QStringLiteral("{server}/") + QString(300, QLatin1Char('x'));
        QTest::newRow("record folder") << QStringLiteral("{server}/.kelmora-sources");
        QTest::newRow("local file") << QStringLiteral("file://{secret}");
        QTest::newRow("no scheme") << QStringLiteral("cover.png");
    }
    void unusableUrls()
    {
        QFETCH(QString, request);
        QFile secret(tmp.filePath(QStringLiteral("s.png")));
        QVERIFY(secret.open(QIODevice::WriteOnly) && secret.write(image) == image.size());
        secret.close();
        request.replace(QLatin1String("{server}"), url(QString()))
            .replace(QLatin1String("{secret}"), secret.fileName());
        ask(request, 0);
        QTRY_COMPARE(answers.size(), 1);
        QVERIFY(!answers.at(0).ready);
        QCOMPARE(server->totalHits(), 0);
        QVERIFY(!QFileInfo::exists(artDir));
    }

#ifdef Q_OS_LINUX
    // A write cut short leaves nothing that a later request would take for art.
    void failedWriteLeavesNoFile()
    {
        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 16; // bytes per file
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not record")));
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        ask(url(QStringLiteral("/cover.png")), 0);
        const bool answered = QTest::qWaitFor([this]() { return !answers.isEmpty(); }, 10000);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(answered);
        QCOMPARE(answers.at(0).text, QStringLiteral("Error in saveFileToDisk function"));
        ask(url(QStringLiteral("/cover.png")), 1);
        QTRY_COMPARE(answers.size(), 2);
        QVERIFY(answers.at(1).ready);
        QCOMPARE(contents(answers.at(1).text), image);
    }
#endif

    void proxyFromEnvironment_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("password");
        const auto row = [](const char* value, int type, const char* host = "", int port = 0,
                            const char* password = "") {
            QTest::newRow(value) << QString::fromLatin1(value) << type << QString::fromLatin1(host)
                                 << port << QString::fromLatin1(password);
        };
        row("http://proxy:8080", QNetworkProxy::HttpProxy, "proxy", 8080);
        row("http://proxy:8080/", QNetworkProxy::HttpProxy, "proxy", 8080);
        row("proxy:3128", QNetworkProxy::HttpProxy, "proxy", 3128);
        row("http://user:p%40ss@proxy:8080", QNetworkProxy::HttpProxy, "proxy", 8080, "p@ss");
        row("proxy", QNetworkProxy::NoProxy);
        row("", QNetworkProxy::NoProxy);
        row("http://proxy:99999", QNetworkProxy::Socks5Proxy, "before", 1); // left alone
    }
    void proxyFromEnvironment()
    {
        QFETCH(QString, value);
        QFETCH(int, type);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, password);
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("before"), 1));
        qputenv("http_proxy", value.toUtf8());
        QLoggingCategory::setFilterRules(QStringLiteral("kelmora.art.debug=true"));
        QTest::ignoreMessage(QtDebugMsg,
                             QStringLiteral("PROXY SET \"%1\" %2")
                                 .arg(type == QNetworkProxy::HttpProxy ? host : QString())
                                 .arg(type == QNetworkProxy::HttpProxy ? port : 0)
                                 .toUtf8()
                                 .constData());
        newLoader();
        QLoggingCategory::setFilterRules(QStringLiteral("kelmora.art.debug=false"));
        const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
        QCOMPARE(int(proxy.type()), type);
        QCOMPARE(proxy.hostName(), host);
        QCOMPARE(int(proxy.port()), port);
        QCOMPARE(proxy.password(), password);
    }

    // The proxy answers the absolute URL it is asked for, counting; the server stays unasked.
    void proxyCarriesRequest()
    {
        LocalHttpServer proxy;
        QVERIFY(proxy.listen());
        const QString target = url(QStringLiteral("/cover.png"));
        proxy.addRoute(target, Route{image});
        qputenv("http_proxy", QStringLiteral("http://user:secret@%1/")
                                  .arg(proxy.url(QString()).authority())
                                  .toUtf8());
        newLoader();
        ask(target, 0);
        QTRY_COMPARE(answers.size(), 1);
        QVERIFY2(answers.at(0).ready, qPrintable(answers.at(0).text));
        QCOMPARE(proxy.hits(target), 1);
        QCOMPARE(server->totalHits(), 0);
    }

    void clearQueue()
    {
        loader->clearQueue(); // nothing in flight
        const QString stalled = url(QStringLiteral("/stall.png"));
        ask(stalled, 0);
        ask(stalled, 1);
        ask(url(QStringLiteral("/stall2.png")), 2);
        QTRY_COMPARE(server->totalHits(), 2);
        QVERIFY(answers.isEmpty());
        loader->clearQueue();
        QTRY_COMPARE(answers.size(), 3);
        for (const Answer& answer : qAsConst(answers)) {
            QVERIFY(!answer.ready);
        }
        ask(stalled, 3); // downloaded again
        QTRY_COMPARE(server->hits(QStringLiteral("/stall.png")), 2);
    }
};

KELMORA_TEST_MAIN(TestArtLoader)
#include "tst_artloader.moc"
