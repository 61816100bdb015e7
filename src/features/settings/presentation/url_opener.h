#pragma once

#include <QUrl>
#include <functional>

namespace korvane {

// Hands an address to the desktop (browser, mail application); false when nothing took
// it. Pages take one so that a missing mail application can be told apart.
using UrlOpener = std::function<bool(const QUrl&)>;

UrlOpener desktopUrlOpener();

} // namespace korvane
