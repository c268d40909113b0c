// The album-art loader against a loopback server, with its art directory in a temporary one.
#include "localhttpserver.h"
#include "testmain.h"

#include <kelartloader.h>

#include <QNetworkProxy>
#include <QStandardItemModel>
#include <QTcpSocket>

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

// An HTTP proxy on a free loopback port that wants user "user" with password "secret" and
// forwards what it is asked for, counting the requests.
class CountingProxy : public QObject
{
public:
    CountingProxy()
    {
        m_server.setProxy(QNetworkProxy::NoProxy);
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                connect(client, &QTcpSocket::readyRead, this, [this, client]() { serve(client); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int forwarded = 0;

private:
    void serve(QTcpSocket* client)
    {
        const QByteArray request = client->property("request").toByteArray() + client->readAll();
        client->setProperty("request", request.contains("\r\n\r\n") ? QByteArray() : request);
        if (!request.contains("\r\n\r\n")) {
            return;
        }
        if (!request.contains("\r\nProxy-Authorization: Basic " +
                              QByteArray("user:secret").toBase64() + "\r\n")) {
            client->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: "
                          "Basic realm=\"art\"\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        ++forwarded;
        const QUrl target(QString::fromLatin1(request.split(' ').value(1)));
        auto* origin = new QTcpSocket(client);
        origin->setProxy(QNetworkProxy::NoProxy);
        connect(origin, &QTcpSocket::readyRead, client,
                [origin, client]() { client->write(origin->readAll()); });
        connect(origin, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        origin->connectToHost(target.host(), quint16(target.port()));
        origin->write("GET " + target.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: " +
                      target.authority().toLatin1() + "\r\nConnection: close\r\n\r\n");
    }

    QTcpServer m_server;
};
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

    QTemporaryDir tmp;
    QString artDir;
    int dirs = 0;
    QStandardItemModel model{4, 1};
    std::unique_ptr<LocalHttpServer> server;
    QList<Answer> answers;
    const QByteArray image = png(Qt::red);
    const QByteArray big = QByteArray(64 * 1024, 'x');
    const qint64 maximumSize = 4096;

    QString base() const { return server->url(QString()).toString(); }
    std::unique_ptr<KelArtLoader> newLoader()
    {
        auto loader = std::make_unique<KelArtLoader>();
        loader->setMaximumSize(maximumSize);
        connect(loader.get(), &KelArtLoader::downloadOfArtReady, this,
                [this](const QString& path, const QModelIndex& index) {
                    answers.append({true, path, index.row()});
                });
        connect(loader.get(), &KelArtLoader::errorOccurred, this,
                [this](const QString& error, const QModelIndex& index) {
                    answers.append({false, error, index.row()});
                });
        return loader;
    }
    void ask(KelArtLoader* loader, const QString& url, int row)
    {
        loader->getArtOfMusicItem(url, model.index(row, 0));
    }
    QStringList artFiles() const
    {
        return QDir(artDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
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
        using Route = LocalHttpServer::Route;
        server->addRoute(QStringLiteral("/cover.png"), Route{image});
        server->addRoute(QStringLiteral("/a/cover.png"), Route{png(Qt::green)});
        server->addRoute(QStringLiteral("/b/cover.png"), Route{png(Qt::blue)});
        Route moved{{}, "text/plain", 302};
        moved.headers = "Location: /cover.png\r\n";
        server->addRoute(QStringLiteral("/moved.png"), moved);
        moved.headers = "Location: /loop.png\r\n";
        server->addRoute(QStringLiteral("/loop.png"), moved);
        server->addRoute(QStringLiteral("/page.png"), Route{"<html>Sign in</html>", "text/html"});
        server->addRoute(QStringLiteral("/empty.png"), Route{});
        server->addRoute(QStringLiteral("/big.png"), Route{big});
        server->addRoute(QStringLiteral("/endless.png"), Route{big, "image/png", 200, true});
        Route stall{image};
        stall.stall = true;
        server->addRoute(QStringLiteral("/stall.png"), stall);
        server->addRoute(QStringLiteral("/stall2.png"), stall);
    }

    void cleanup()
    {
        server.reset();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QLoggingCategory::setFilterRules(QStringLiteral("kelmora.art.debug=false"));
    }

    // Two indexes ask for one URL: one download, both answered once, the later first; then
    // the URL is asked again and downloaded again (the key did not stay behind).
    void answersOnce_data()
    {
        QTest::addColumn<QString>("url");    // {server}, {host}: the server; {refused}: no one
        QTest::addColumn<QString>("served"); // path downloaded once per request
        QTest::addColumn<QString>("file");   // name of the file answered, or empty
        QTest::addColumn<QString>("error");  // part of the error answered, "*" for any
        QTest::addColumn<int>("timeout");
        const int longTimeout = 20000;
        QTest::newRow("image") << "{server}/cover.png"
                               << "/cover.png"
                               << "cover.png" << QString() << longTimeout;
        QTest::newRow("printed differently") << "HTTP://{host}/cover.png"
                                             << "/cover.png"
                                             << "cover.png" << QString() << longTimeout;
        QTest::newRow("redirect") << "{server}/moved.png"
                                  << "/moved.png"
                                  << "moved.png" << QString() << longTimeout;
        QTest::newRow("redirect loop")
            << "{server}/loop.png" << QString() << QString() << "*" << longTimeout;
        QTest::newRow("not found") << "{server}/missing.png"
                                   << "/missing.png" << QString() << "*" << longTimeout;
        QTest::newRow("refused") << "{refused}/cover.png" << QString() << QString() << "*"
                                 << longTimeout;
        QTest::newRow("web page") << "{server}/page.png"
                                  << "/page.png" << QString() << "not an image" << longTimeout;
        QTest::newRow("empty") << "{server}/empty.png"
                               << "/empty.png" << QString() << "not an image" << longTimeout;
        QTest::newRow("announced too large")
            << "{server}/big.png"
            << "/big.png" << QString() << "larger than 4096" << longTimeout;
        QTest::newRow("streamed too large")
            << "{server}/endless.png"
            << "/endless.png" << QString() << "larger than 4096" << longTimeout;
        QTest::newRow("stalled") << "{server}/stall.png"
                                 << "/stall.png" << QString() << "timed out after 200 ms" << 200;
    }
    void answersOnce()
    {
        QFETCH(QString, url);
        QFETCH(QString, served);
        QFETCH(QString, file);
        QFETCH(QString, error);
        QFETCH(int, timeout);
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString refused = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        url.replace(QLatin1String("{server}"), base())
            .replace(QLatin1String("{host}"), server->url(QString()).authority())
            .replace(QLatin1String("{refused}"), refused);

        auto loader = newLoader();
        loader->setTransferTimeout(timeout);
        ask(loader.get(), url, 0);
        ask(loader.get(), url, 1);
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, 10000);
        if (!served.isEmpty()) {
            QCOMPARE(server->hits(served), 1);
        }
        ask(loader.get(), url, 2);
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 3, 10000);
        if (!served.isEmpty()) {
            QCOMPARE(server->hits(served), 2);
        }
        QCOMPARE(answers.at(0).row, 1);
        QCOMPARE(answers.at(1).row, 0);
        QCOMPARE(answers.at(2).row, 2);
        for (const Answer& answer : qAsConst(answers)) {
            QCOMPARE(answer.ready, error.isEmpty());
            if (answer.ready) {
                QCOMPARE(answer.text, QDir(artDir).filePath(file));
                QCOMPARE(contents(answer.text), image);
            } else if (error != QLatin1String("*")) {
                QVERIFY2(answer.text.contains(error), qPrintable(answer.text));
            }
        }
        if (!error.isEmpty()) {
            QCOMPARE(artFiles(), QStringList());
        }
    }

    void existingFileUntouched()
    {
        QVERIFY(QDir().mkpath(artDir));
        const QString path = QDir(artDir).filePath(QStringLiteral("cover.png"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        const QString url = base() + QStringLiteral("/cover.png");
        QLoggingCategory::setFilterRules(QStringLiteral("kelmora.art.debug=true"));
        const QByteArray asked = "KelArtLoader::getArtOfMusicItem(): \"" + url.toUtf8() + '"';
        QTest::ignoreMessage(QtDebugMsg, asked.constData());
        QTest::ignoreMessage(QtDebugMsg, asked.constData());
        QTest::ignoreMessage(QtDebugMsg, "KelArtLoader::finished()");
        auto loader = newLoader();
        ask(loader.get(), url, 0);
        ask(loader.get(), url, 1);
        QTRY_COMPARE(answers.size(), 2);
        for (const Answer& answer : qAsConst(answers)) {
            QVERIFY(answer.ready);
            QCOMPARE(answer.text, path);
        }
        QCOMPARE(contents(path), QByteArray("old"));
    }

    // Two albums whose art has the same name each get their own picture, in this run and in
    // a later one.
    void sameNameOtherUrl()
    {
        const QString a = base() + QStringLiteral("/a/cover.png");
        const QString b = base() + QStringLiteral("/b/cover.png");
        auto first = newLoader();
        ask(first.get(), a, 0);
        ask(first.get(), b, 1);
        QTRY_COMPARE(answers.size(), 2);
        first.reset();
        auto later = newLoader();
        ask(later.get(), b, 2);
        ask(later.get(), a, 3);
        QTRY_COMPARE(answers.size(), 4);
        QVector<QByteArray> pictures(4);
        for (const Answer& answer : qAsConst(answers)) {
            QVERIFY(answer.ready);
            pictures[answer.row] = contents(answer.text);
        }
        QCOMPARE(pictures.at(0), png(Qt::green));
        QCOMPARE(pictures.at(3), png(Qt::green));
        QCOMPARE(pictures.at(1), png(Qt::blue));
        QCOMPARE(pictures.at(2), png(Qt::blue));
        QCOMPARE(server->hits(QStringLiteral("/a/cover.png")), 2);
    }

    void unusableUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("dot dot") << "{server}/a/..";
        QTest::newRow("dot") << "{server}/a/.";
        QTest::newRow("directory") << "{server}/art/";
        QTest::newRow("too long") << "{server}/" + QString(300, QLatin1Char('x'));
        QTest::newRow("record folder") << "{server}/.kelmora-sources";
        QTest::newRow("local file") << "file://" + tmp.filePath(QStringLiteral("secret.png"));
        QTest::newRow("no scheme") << "cover.png";
    }
    void unusableUrls()
    {
        QFETCH(QString, url);
        QFile secret(tmp.filePath(QStringLiteral("secret.png")));
        QVERIFY(secret.open(QIODevice::WriteOnly) && secret.write(image) == image.size());
        secret.close();
        auto loader = newLoader();
        ask(loader.get(), url.replace(QLatin1String("{server}"), base()), 0);
        QTRY_COMPARE(answers.size(), 1);
        QVERIFY(!answers.at(0).ready);
        QVERIFY(!answers.at(0).text.isEmpty());
        QCOMPARE(server->totalHits(), 0);
        QVERIFY(!QFileInfo::exists(artDir));
    }

#ifdef Q_OS_LINUX
    // A write that fails half-way leaves nothing that a later request would take for art.
    void failedWriteLeavesNoFile()
    {
        const QString url = base() + QStringLiteral("/cover.png");
        auto loader = newLoader();
        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 16; // bytes per file
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not record")));
        ask(loader.get(), url, 0);
        const bool answered = QTest::qWaitFor([this]() { return !answers.isEmpty(); }, 10000);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(answered);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0).text, QStringLiteral("Error in saveFileToDisk function"));
        QVERIFY(!QFileInfo::exists(QDir(artDir).filePath(QStringLiteral("cover.png"))));

        ask(loader.get(), url, 1);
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
        QTest::addColumn<QString>("message");
        const int http = QNetworkProxy::HttpProxy;
        const int none = QNetworkProxy::NoProxy;
        const int untouched = QNetworkProxy::Socks5Proxy;
        QTest::newRow("host and port") << "http://proxy:8080" << http << "proxy" << 8080 << ""
                                       << "PROXY SET \"proxy\" 8080";
        QTest::newRow("trailing slash") << "http://proxy:8080/" << http << "proxy" << 8080 << ""
                                        << "PROXY SET \"proxy\" 8080";
        QTest::newRow("no scheme") << "proxy:3128" << http << "proxy" << 3128 << ""
                                   << "PROXY SET \"proxy\" 3128";
        QTest::newRow("credentials")
            << "http://user:p%40ss@proxy:8080" << http << "proxy" << 8080 << "p@ss"
            << "PROXY SET \"proxy\" 8080";
        QTest::newRow("no port") << "proxy" << none << "" << 0 << ""
                                 << "PROXY SET \"\" 0";
        QTest::newRow("empty") << "" << none << "" << 0 << ""
                               << "PROXY SET \"\" 0";
        QTest::newRow("port out of range")
            << "http://proxy:99999" << untouched << "before" << 1 << ""
            << "Setting proxy failed!";
    }
    void proxyFromEnvironment()
    {
        QFETCH(QString, value);
        QFETCH(int, type);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("before"), 1));
        qputenv("http_proxy", value.toUtf8());
        QLoggingCategory::setFilterRules(QStringLiteral("kelmora.art.debug=true"));
        QTest::ignoreMessage(QtDebugMsg, message.toUtf8().constData());
        KelArtLoader loader;
        const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
        QCOMPARE(int(proxy.type()), type);
        if (type != QNetworkProxy::NoProxy) {
            QCOMPARE(proxy.hostName(), host);
            QCOMPARE(int(proxy.port()), port);
            QCOMPARE(proxy.password(), password);
        }
    }

    void proxyCarriesRequest()
    {
        CountingProxy proxy;
        qputenv("http_proxy",
                QStringLiteral("http://user:secret@127.0.0.1:%1/").arg(proxy.port()).toUtf8());
        auto loader = newLoader();
        ask(loader.get(), base() + QStringLiteral("/cover.png"), 0);
        QTRY_COMPARE(answers.size(), 1);
        QVERIFY2(answers.at(0).ready, qPrintable(answers.at(0).text));
        QCOMPARE(contents(answers.at(0).text), image);
        QCOMPARE(proxy.forwarded, 1);
        QCOMPARE(server->hits(QStringLiteral("/cover.png")), 1);
    }

    void clearQueue()
    {
        auto loader = newLoader();
        loader->clearQueue(); // nothing in flight
        const QString stalled = base() + QStringLiteral("/stall.png");
        ask(loader.get(), stalled, 0);
        ask(loader.get(), stalled, 1);
        ask(loader.get(), base() + QStringLiteral("/stall2.png"), 2);
        QTRY_COMPARE(server->totalHits(), 2);
        QVERIFY(answers.isEmpty());
        loader->clearQueue();
        QTRY_COMPARE(answers.size(), 3);
        for (const Answer& answer : qAsConst(answers)) {
            QVERIFY(!answer.ready);
        }
        ask(loader.get(), stalled, 3); // starts again
        QTRY_COMPARE(server->hits(QStringLiteral("/stall.png")), 2);
        QCOMPARE(artFiles(), QStringList());
    }
};

KELMORA_TEST_MAIN(TestArtLoader)
#include "tst_artloader.moc"
