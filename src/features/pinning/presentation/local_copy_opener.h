#pragma once

#include "features/pinning/presentation/cached_copy_opener.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>

namespace korvane {

class DownloadEnqueuer;

// Opens the download cache's copy of an item (any copy: no expected hash) with the
// system's application for it. Without a copy it says so: "\"<name>\" n'est pas
// disponible localement — retournez sur le fichier pour le re-telecharger.".
class LocalCopyOpener final : public CachedCopyOpener {
public:
    // Opens a local file with the system; false when that failed.
    using Launch = std::function<bool(const QString& path)>;

    static QString unavailableText(const QString& displayName);
    static QString openFailureText(const QString& displayName);
    static bool launchWithSystem(const QString& path);

    explicit LocalCopyOpener(DownloadEnqueuer& downloads, Launch launch = &LocalCopyOpener::launchWithSystem);

    void openCachedById(QWidget* context, const QString& displayName, const QString& itemId) override;

private:
    QCoro::Task<> open(QPointer<QWidget> context, QString displayName, QString itemId);

    DownloadEnqueuer& m_downloads;
    Launch m_launch;
};

} // namespace korvane
