/*
 * Opens addresses through QDesktopServices and passes its yes or no back.
 */
#include "features/settings/presentation/url_opener.h"

#include <QDesktopServices>

namespace korvane {

UrlOpener desktopUrlOpener()
{
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

} // namespace korvane
