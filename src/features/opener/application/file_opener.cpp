/*
 * Opens a drive file from its copy in the synchronised folder, else from the download cache, else
 * after downloading it. Both entry points, open and openCachedById, settle the security verdict
 * first and then go through openLocal, the one place that calls the launcher. Cached copies that
 * opened are handed to the tracker, so that edits saved in them can be queued; copies in the
 * synchronised folder are not. The tracker, the store of known items and the lookups may be
 * absent, and the step that needs one is then skipped. Outcomes reach the user through the
 * feedback object, which the coroutines share so that it outlives their waits.
 */
#include "features/opener/application/file_opener.h"

#include "data_engine/local_drive_repository.h"
#include "features/files/data/drive_item_dto.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/opener/application/cache_write_back_tracker.h"
#include "features/opener/application/file_open_feedback.h"
#include "features/opener/application/opener_download_waiter.h"
#include "features/opener/application/opener_downloads.h"
#include "features/opener/application/opener_log.h"
#include "features/opener/domain/open_safety.h"
#include "platform_adapter/network_reachability_monitor.h"

#include <QFileInfo>
#include <exception>
#include <stdexcept>

namespace korvane {

namespace {

// A coroutine keeps copies of its parameters in its own frame, so this one needs nothing from the
// closure that started it. The objects behind the pointers must still outlive the request.
QCoro::Task<DriveItem> openerServiceItem(FilesRemoteDatasource* remote, const Clock* clock,
    const NetworkReachabilityMonitor* reachability, QString driveId, QString itemId)
{
    // Without a connection the request could only wait for its timeout.
    if (reachability && !reachability->isConnected())
        throw std::runtime_error("pas de connexion reseau");
    const DriveItemDto dto = co_await remote->getItem(std::move(driveId), std::move(itemId));
    co_return dto.toDomain(*clock);
}

} // namespace

FileOpener::FileOpener(OpenerDownloads& downloads, SyncFolderLookup syncFolder, LocalDriveRepository* knownItems,
    CacheWriteBackTracker* tracker, Launcher launcher, std::chrono::milliseconds downloadLimit)
    : m_downloads(downloads)
    , m_syncFolder(std::move(syncFolder))
    , m_knownItems(knownItems)
    , m_tracker(tracker)
    , m_launcher(std::move(launcher))
    , m_downloadLimit(downloadLimit)
{
}

FileOpener::ServiceItemLookup FileOpener::askingService(
    FilesRemoteDatasource& remote, const Clock& clock, const NetworkReachabilityMonitor* reachability)
{
    // The lambda only starts the coroutine and is not one itself: the captures of a coroutine
    // lambda live in the closure, and would dangle if that were destroyed during a wait. A null
    // reachability skips the connection check.
    return [remote = &remote, clock = &clock, reachability](QString driveId, QString itemId) {
        return openerServiceItem(remote, clock, reachability, std::move(driveId), std::move(itemId));
    };
}

QString FileOpener::downloadingText(const QString& name)
{
    return QStringLiteral("Téléchargement de ") + name + QStringLiteral("…");
}

QString FileOpener::refusedText(const QString& name)
{
    return QStringLiteral("« %1 » n'a pas été ouvert : ce type de fichier peut lancer un programme. "
                          "Ouvrez-le depuis son dossier si vous lui faites confiance.")
        .arg(name);
}

QString FileOpener::timedOutText(const QString& name)
{
    return QStringLiteral("Le téléchargement de « %1 » n'a pas abouti à temps : le fichier n'a pas été ouvert. "
                          "Réessayez plus tard.")
        .arg(name);
}

QString FileOpener::failureText(const QString& name, const OpenResult& result)
{
    QString reason;
    switch (result.status) {
    case OpenStatus::NoAppToOpen:
        reason = QStringLiteral("Aucune app installée pour ce type de fichier");
        break;
    case OpenStatus::PermissionDenied:
        reason = QStringLiteral("Permission refusée par le système");
        break;
    case OpenStatus::FileNotFound:
        reason = QStringLiteral("Fichier introuvable au chemin local");
        break;
    // Success is listed to complete the switch; openLocal asks for this text only after a failure.
    // An Error brings its own message.
    case OpenStatus::Success:
    case OpenStatus::Error:
        reason = result.message;
        break;
    }
    return QStringLiteral("Impossible d'ouvrir \"") + name + QStringLiteral("\" : ") + reason;
}

QString FileOpener::unavailableText(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"')
        + QStringLiteral(" n'est pas disponible localement — retournez sur le fichier pour le re-telecharger.");
}

QString FileOpener::unknownSafetyText(const QString& name)
{
    return failureText(
        name, { OpenStatus::Error, QStringLiteral("son état d'analyse de sécurité n'a pas pu être lu") });
}

QCoro::Task<std::optional<QString>> FileOpener::resolveReadyPath(DriveItem item)
{
    const ResolvedCopy copy = co_await resolveWithSource(std::move(item));
    co_return copy.path;
}

QCoro::Task<FileOpener::ResolvedCopy> FileOpener::resolveWithSource(DriveItem item)
{
    // A failing lookup in the synchronised folder only means that no copy was found there: it is
    // logged and the cache is asked next. A mapped path counts only if a file is really there.
    try {
        if (m_syncFolder) {
            const std::optional<QString> mapped = m_syncFolder(item.id);
            if (mapped && QFileInfo(*mapped).isFile())
                co_return ResolvedCopy { mapped, true };
        }
    } catch (const std::exception& error) {
        qCDebug(lcOpener) << "Copie du dossier synchronise illisible pour" << item.id << error.what();
    } catch (...) {
        qCDebug(lcOpener) << "Copie du dossier synchronise illisible pour" << item.id;
    }
    // Outside the try block, so a failure of the cache itself reaches the caller. The item's hash
    // goes along as the version expected.
    const std::optional<QString> cached = co_await m_downloads.cachedPath(item.id, item.contentHash);
    co_return ResolvedCopy { cached, false };
}

// Gives true only when the launcher reports success, which is what the callers wait for before
// tracking the copy. Each refusal has already shown its own message.
bool FileOpener::openLocal(const QString& path, const QString& name, FileOpenFeedback& feedback) const
{
    if (!QFileInfo(path).isFile()) {
        feedback.showError(failureText(name, { OpenStatus::FileNotFound, {} }));
        return false;
    }
    // Judged on the path that will be launched, not on the displayed name, and before the launcher
    // sees it.
    if (!OpenSafety::isSafeToOpen(path)) {
        qCInfo(lcOpener) << "Ouverture refusee d'un fichier executable";
        feedback.showError(refusedText(name));
        return false;
    }
    const OpenResult result = m_launcher(path);
    if (result.status != OpenStatus::Success) {
        feedback.showError(failureText(name, result));
        return false;
    }
    return true;
}

bool FileOpener::isBlockedBySecurityScan(const DriveItem& item)
{
    // Either verdict is enough: an infected file is refused whatever its DLP status, and a DLP
    // block whatever its scan status.
    return item.scanStatus == ScanStatus::Infected || item.dlpStatus == DlpStatus::Blocked;
}

void FileOpener::refuseBlocked(FileOpenFeedback& feedback)
{
    qCInfo(lcOpener) << "Ouverture refusee d'un fichier bloque par l'analyse de securite";
    feedback.showError(kBlockedText);
}

// The item is taken by value and the feedback as a shared pointer, because both are used after
// waits that the caller's own objects may not survive.
QCoro::Task<> FileOpener::open(DriveItem item, std::shared_ptr<FileOpenFeedback> feedback)
{
    if (item.isFolder())
        co_return;
    // Comes before any copy is looked for, so a blocked item is not downloaded either.
    if (isBlockedBySecurityScan(item)) {
        refuseBlocked(*feedback);
        co_return;
    }
    const ResolvedCopy first = co_await resolveWithSource(item);
    // Once a copy is found the method ends here, even if openLocal refused it: no download is
    // tried in its place.
    if (first.path) {
        if (openLocal(*first.path, item.name, *feedback) && !first.inSyncFolder && m_tracker)
            m_tracker->trackOpened(item.id, *first.path, item.contentHash);
        co_return;
    }

    // Listening starts before the request is queued: a download that ends at once is
    // not missed.
    OpenerDownloadWaiter waiter(m_downloads, item.id, m_downloadLimit);
    feedback->showProgress(downloadingText(item.name), kDownloadNoticeDuration);
    DownloadRequest request { item.driveId, item.id, item.name, item.size };
    try {
        const QString taskId = co_await m_downloads.enqueue(std::move(request));
        Q_UNUSED(taskId);
    } catch (const std::exception& error) {
        // Nothing was queued, so no progress will end the wait; the notice is taken down before
        // the error is shown.
        feedback->hideProgress();
        feedback->showError(kDownloadFailed + QString::fromUtf8(error.what()));
        co_return;
    }
    // Started only once the request is accepted, so the time spent in enqueue does not count
    // against the limit.
    waiter.startClock();
    const OpenerDownloadWaiter::Outcome outcome = co_await waiter.wait();
    feedback->hideProgress();
    // Settled before the switch, which reads outcome.progress and needs one to be there.
    if (outcome.timedOut()) {
        feedback->showError(timedOutText(item.name));
        co_return;
    }
    switch (outcome.progress->state) {
    case DownloadState::Done: {
        // The copy is resolved again because the path is not taken from the progress. Finding none
        // after a finished download is told as information, not as an error.
        const ResolvedCopy second = co_await resolveWithSource(item);
        if (!second.path) {
            feedback->showInfo(kDownloadedMissing, kShortNotice);
            co_return;
        }
        if (openLocal(*second.path, item.name, *feedback) && !second.inSyncFolder && m_tracker)
            m_tracker->trackOpened(item.id, *second.path, item.contentHash);
        co_return;
    }
    case DownloadState::Failed:
        feedback->showError(kDownloadFailed + outcome.progress->error.value_or(QString()));
        co_return;
    // Other states end silently; the progress notice is already hidden.
    default:
        co_return;
    }
}

// Gives true when the opening must stop, and the feedback has then been told why, so the caller
// just returns.
QCoro::Task<bool> FileOpener::refusedBySecurityState(
    QString name, QString itemId, std::shared_ptr<FileOpenFeedback> feedback)
{
    if (!m_knownItems)
        co_return false;
    std::optional<DriveItem> known;
    try {
        known = co_await m_knownItems->cachedItem(itemId);
    } catch (const std::exception& error) {
        // Not knowing is no reason to hand over a copy the service may have condemned.
        qCWarning(lcOpener) << "Etat de securite illisible pour" << itemId << error.what();
        feedback->showError(unknownSafetyText(name));
        co_return true;
    }
    // The service is asked only about an item the cache knows, since the drive id comes from that
    // row. Without an answer the known state stays in place and decides.
    if (known && m_serviceItem) {
        std::optional<DriveItem> current = co_await askServiceAndRemember(*known);
        if (current)
            known = std::move(current);
    }
    if (known && isBlockedBySecurityScan(*known)) {
        refuseBlocked(*feedback);
        co_return true;
    }
    co_return false;
}

// An empty result tells the caller to keep the state it had. Failing to ask and failing to record
// are caught separately because only the first leaves no answer.
QCoro::Task<std::optional<DriveItem>> FileOpener::askServiceAndRemember(DriveItem known)
{
    std::optional<DriveItem> current;
    try {
        DriveItem answer = co_await m_serviceItem(known.driveId, known.id);
        current = std::move(answer);
    } catch (const std::exception& error) {
        qCInfo(lcOpener) << "Etat du service indisponible, dernier etat connu retenu pour" << known.id << error.what();
        co_return std::nullopt;
    }
    // Kept for the next opening without a connection. Only the verdict: the rest of the
    // row (trashed, local edits, place) belongs to the tree's own refreshes.
    try {
        co_await m_knownItems->recordSecurityState(known.id, current->scanStatus, current->dlpStatus);
    } catch (const std::exception& error) {
        qCWarning(lcOpener) << "Etat du service non conserve pour" << known.id << error.what();
    }
    // Reached even when recording failed: the fresh answer still decides this opening.
    co_return current;
}

QCoro::Task<> FileOpener::openCachedById(QString name, QString itemId, std::shared_ptr<FileOpenFeedback> feedback)
{
    // The copy may have been cached before the service condemned the item: its current
    // state decides, as the item's own state does when opened from the drive.
    const bool refused = co_await refusedBySecurityState(name, itemId, feedback);
    if (refused)
        co_return;
    // Only the id is known here, so no version is asked for, and a missing copy ends in a message
    // instead of the download that open would start.
    const std::optional<QString> path = co_await m_downloads.cachedPath(itemId, std::nullopt);
    if (!path) {
        feedback->showInfo(unavailableText(name), kShortNotice);
        co_return;
    }
    // This path comes from the cache alone, so there is no synchronised copy to exclude. With no
    // base hash given, the tracker has no version to compare the first edit with.
    if (openLocal(*path, name, *feedback) && m_tracker)
        m_tracker->trackOpened(itemId, *path, std::nullopt);
}

} // namespace korvane
