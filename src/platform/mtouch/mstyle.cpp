#include "mstyle.h"

MStyle::MStyle() = default;
MStyle::~MStyle() = default;
