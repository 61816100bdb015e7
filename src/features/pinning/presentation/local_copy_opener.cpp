/*
 * Looks up an item's cached path, then hands it to the launch function, and reports a missing copy
 * or a failed launch as a snackbar. The launch function is a constructor argument, so the system
 * call can be replaced.
 */
#include "features/pinning/presentation/local_copy_opener.h"

#include "core/common/fire_and_forget.h"
#include "data_engine/download_enqueuer.h"
#include "design_system/toast/app_snackbar.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

namespace korvane {

QString LocalCopyOpener::unavailableText(const QString& displayName)
{
    return QLatin1Char('"') + displayName + QLatin1Char('"')
        + QStringLiteral(" n'est pas disponible localement — retournez sur le fichier pour le re-telecharger.");
}

QString LocalCopyOpener::openFailureText(const QString& displayName)
{
    return QStringLiteral("Impossible d'ouvrir « %1 » avec une application de cet appareil.").arg(displayName);
}

bool LocalCopyOpener::launchWithSystem(const QString& path)
{
    // fromLocalFile keeps characters such as "#" as part of the path, where parsing it as a URL
    // would cut the path there.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

LocalCopyOpener::LocalCopyOpener(DownloadEnqueuer& downloads, Launch launch)
    : m_downloads(downloads)
    , m_launch(std::move(launch))
{
}

void LocalCopyOpener::openCachedById(QWidget* context, const QString& displayName, const QString& itemId)
{
    fireAndForget(
        open(QPointer<QWidget>(context), displayName, itemId), QStringLiteral("ouverture d'une copie locale"));
}

// The arguments are taken by value because the coroutine goes on after openCachedById has returned
// and its references may be gone.
QCoro::Task<> LocalCopyOpener::open(QPointer<QWidget> context, QString displayName, QString itemId)
{
    const std::optional<QString> path = co_await m_downloads.cachedPath(itemId);
    // The screen may be destroyed during the lookup, which nulls the QPointer; the file is then
    // not opened and nothing is shown.
    if (!context)
        co_return;
    if (!path) {
        AppSnackbar::info(context, unavailableText(displayName));
        co_return;
    }
    if (!m_launch(*path))
        AppSnackbar::error(context, openFailureText(displayName));
}

} // namespace korvane
