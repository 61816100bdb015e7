// The file browser's sync banners and the mirror actions they start.
#include "app/startup/sync_banners_wiring.h"

#include "core/common/fire_and_forget.h"
#include "core/locator/service_locator.h"
#include "design_system/toast/app_snackbar.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/application/sync_status_cubit.h"
#include "features/sync/presentation/mirror_pause_banner.h"
#include "features/sync/presentation/offline_banner.h"
#include "features/sync/presentation/push_blocked_banner.h"
#include "features/sync/presentation/unmaterializable_banner.h"
#include "l10n/app_l10n.h"

#include <QDir>
#include <QObject>
#include <QPointer>

namespace korvane {

namespace {

// Picks the text for the language in force at the widget when it is called. The literals are
// decoded as UTF-8, which the accented French ones need.
QString inUserLanguage(const QWidget* widget, const char* french, const char* english)
{
    return AppL10n::of(widget).isFrench() ? QString::fromUtf8(french) : QString::fromUtf8(english);
}

// The folder is back under its path, but as a new folder that another instance locked
// first: this one stays off it, which is no success.
void heldElsewhere(QWidget* banner, const QString& folder)
{
    AppSnackbar::warning(banner,
        AppL10n::of(banner).isFrench()
            ? SyncStatusCubit::folderHeldElsewhereText(folder)
            : QStringLiteral("The folder %1 is already synced by another instance of Korvane.")
                  .arg(QDir::toNativeSeparators(folder)));
}

// Shows the banner as busy while the engine searches, then reports one of three outcomes. The
// banner is held by QPointer because it can be destroyed during the wait; the engine is a plain
// pointer and must outlive the search.
QCoro::Task<> lookForSyncFolderAgain(QPointer<MirrorPauseBanner> banner, RealLocalSyncEngine* engine)
{
    // No null check is needed here: the click handler passes its own live banner and nothing has
    // been awaited yet.
    banner->setBusy(true);
    const bool back = co_await engine->lookForSyncFolderAgain();
    // The pointer is null if the banner was destroyed during the wait. The check has to come
    // before setBusy() and the messages, which all need a live widget.
    if (!banner)
        co_return;
    banner->setBusy(false);
    // Tested before the plain success case, since `back` is also true for a folder that another
    // instance holds.
    if (back && engine->folderHeldElsewhere())
        heldElsewhere(banner, *engine->folderHeldElsewhere());
    else if (back)
        AppSnackbar::success(banner, inUserLanguage(banner, "Le dossier est de retour : la synchronisation reprend.",
                                         "The folder is back: sync resumes."));
    else
        AppSnackbar::warning(banner,
            inUserLanguage(banner, "Le dossier est toujours introuvable ou vide. La synchronisation reste en pause.",
                "The folder is still missing or empty. Sync stays paused."));
}

// Follows the same course as the search: busy, wait, check the banner, then one message. A false
// result is shown as an error here, not as a warning.
QCoro::Task<> downloadDriveAgain(QPointer<MirrorPauseBanner> banner, RealLocalSyncEngine* engine)
{
    banner->setBusy(true);
    const bool started = co_await engine->downloadDriveAgain();
    if (!banner)
        co_return;
    banner->setBusy(false);
    if (started && engine->folderHeldElsewhere())
        heldElsewhere(banner, *engine->folderHeldElsewhere());
    else if (started)
        AppSnackbar::success(banner, inUserLanguage(banner, "Les fichiers du drive sont téléchargés à nouveau.",
                                         "The drive's files are downloaded again."));
    else
        AppSnackbar::error(banner, inUserLanguage(banner, "Le dossier ne peut pas être recréé à cet emplacement.",
                                       "The folder cannot be made again at this place."));
}

// No result is read from the engine, so the success message follows as soon as the wait completes
// with the banner still there.
QCoro::Task<> restoreHeldDeletions(QPointer<MirrorPauseBanner> banner, RealLocalSyncEngine* engine)
{
    banner->setBusy(true);
    co_await engine->restoreHeldDeletions();
    if (!banner)
        co_return;
    banner->setBusy(false);
    AppSnackbar::success(banner, inUserLanguage(banner, "Les fichiers supprimés sont restaurés dans le dossier local.",
                                     "The deleted files are restored in the local folder."));
}

} // namespace

// The sync banners over the sync status, for the file browser page: the mirror's own
// questions first (a lost sync folder, deletions held), then offline, unmaterializable
// and push-blocked.
std::function<QList<QWidget*>(QWidget*)> syncBannersFactory(ServiceLocator& locator)
{
    // The empty function means there are no banners to build; test it before the call, because
    // calling an empty std::function throws.
    if (!locator.isRegistered<SyncStatusCubit>())
        return {};
    // Both objects are looked up once and captured as raw pointers, so they must outlive the
    // returned function and the banners it builds.
    SyncStatusCubit* status = &locator.get<SyncStatusCubit>();
    // The engine is optional. Without it the two mirror banners are left out, as their buttons
    // would have nothing to act on, while the three status banners are still built.
    RealLocalSyncEngine* engine
        = locator.isRegistered<RealLocalSyncEngine>() ? &locator.get<RealLocalSyncEngine>() : nullptr;
    return [status, engine](QWidget* parent) {
        QList<QWidget*> banners;
        if (engine) {
            auto* folder = new MirrorPauseBanner(*status, MirrorPauseBanner::Kind::folder, parent);
            // The banner is also the connection's context object, so Qt drops the connection with
            // it and the captured raw pointer is not used afterwards. A slot cannot await, hence
            // fireAndForget(); the call turns the raw pointer into the QPointer that covers the
            // wait.
            QObject::connect(folder, &MirrorPauseBanner::lookAgainRequested, folder, [folder, engine] {
                fireAndForget(lookForSyncFolderAgain(folder, engine), QStringLiteral("dossier de synchronisation recherche"));
            });
            QObject::connect(folder, &MirrorPauseBanner::downloadAgainRequested, folder, [folder, engine] {
                fireAndForget(downloadDriveAgain(folder, engine), QStringLiteral("drive telecharge a nouveau"));
            });
            auto* held = new MirrorPauseBanner(*status, MirrorPauseBanner::Kind::heldDeletions, parent);
            QObject::connect(held, &MirrorPauseBanner::deleteOnServiceRequested, held, [held, engine] {
                // Nothing is awaited here, unlike in the restore handler below: the message
                // follows the call directly and the banner is not set busy.
                engine->confirmHeldDeletions();
                AppSnackbar::info(held, inUserLanguage(held, "Les éléments sont supprimés sur le service.",
                                            "The items are deleted on the service."));
            });
            QObject::connect(held, &MirrorPauseBanner::restoreRequested, held, [held, engine] {
                fireAndForget(restoreHeldDeletions(held, engine), QStringLiteral("suppressions locales annulees"));
            });
            banners << folder << held;
        }
        banners << new OfflineBanner(*status, parent) << new UnmaterializableBanner(*status, parent)
                << new PushBlockedBanner(*status, parent);
        return banners;
    };
}

} // namespace korvane
