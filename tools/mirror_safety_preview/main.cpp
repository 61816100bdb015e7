// Runs the local mirror of drive "d1" over the loopback fake service in a temporary sync
// folder, with its real watcher, under the sync banners and the status bar, as the file
// browser page stacks them. Once the first pull has written the drive (a folder "Lot" of
// 25 files and 3 files beside it), the scene happens to the folder: `--scene held` (the
// 25 files of "Lot" deleted), `missing` (the sync folder deleted), `emptied` (everything
// taken out of it), `paused` (the user's pause), `unreadable` (the service's entry of
// "Lot" turns unreadable and a new empty file is made beside it; 4 s later a pull runs,
// as the next sync cycle would), `unreadable-here` (a new file and a new folder made that
// this account may not read, and "Lot" made unreadable; 4 s later a pull runs, and 8 s
// later they are made readable again and another pull runs), `move-blocked` (the service
// moves "Lot" into a folder "Archive" made read-only here; a pull every 4 s, the folder
// made writable again before the third), `first-pull` (the drive's listing answered 3 s
// late, as after a start: the bar says nothing of the sync until the pull has ended) or
// `none`. The buttons answer through the engine: the
// list below shows the folder as it is on disk and what the service received.
// `--locale fr|en`, `--width`, `--height`, `--theme dark`. With `--print-buttons`, the
// centre of each visible button is written to stdout on every change ("button <name>
// <x> <y>"), for xdotool.
#include "core/common/fire_and_forget.h"
#include "core/common/state_holder.h"
#include "design_system/controls/app_button.h"
#include "design_system/theme/app_theme.h"
#include "features/files/application/files_status_bar_model.h"
#include "features/sync/application/sync_status_state.h"
#include "features/sync/domain/unmaterializable_reason.h"
#include "features/sync/presentation/mirror_pause_banner.h"
#include "features/sync/presentation/offline_banner.h"
#include "features/sync/presentation/push_blocked_banner.h"
#include "features/sync/presentation/unmaterializable_banner.h"
#include "l10n/app_l10n.h"
#include "preview_support/preview_command_line.h"
#include "preview_support/preview_status_bar.h"
#include "sync/fake_drive_edits.h"
#include "sync/mirror_fixture.h"

#include <QApplication>
#include <QDirIterator>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

using namespace korvane;
using namespace korvane::test;

class PreviewSyncStatus final : public StateHolder<SyncStatusState> {
public:
    PreviewSyncStatus()
        : StateHolder(SyncStatusState {})
    {
    }
    void setPause(const MirrorPauseState& pause)
    {
        SyncStatusState next = state();
        next.mirrorPause = pause;
        publish(next);
    }
    // What the engine leaves undone, as the sync status holder counts it.
    void follow(const RealLocalSyncEngine& engine)
    {
        SyncStatusState next = state();
        const QHash<QString, UnmaterializableReason> items = engine.unmaterializableItems();
        const QHash<QString, UnmaterializableReason> paths = engine.unmaterializablePaths();
        next.unreadableCount = int(items.keys(UnmaterializableReason::unreadable).size());
        next.blockedMoveCount = int(items.keys(UnmaterializableReason::moveBlocked).size());
        next.unreadableHereCount = int(paths.keys(UnmaterializableReason::unreadableHere).size());
        next.newFilesWaitingCount = engine.newFilesWaiting();
        publish(next);
    }
};

// Before the drive's first pull has ended, as after a start, nothing is known of what waits.
FilesStatusBarInputs statusInputs(const SyncStatusState& state, bool firstPullEnded)
{
    FilesStatusBarInputs inputs;
    inputs.drive = FilesStatusBarInputs::DriveSummary { true, QString() };
    inputs.quota = FilesQuotaSummary { true, 2'400'000'000, 10'000'000'000, 0.85 };
    inputs.sync = state.pauseText()      ? FilesStatusBarInputs::Sync::paused
        : state.newFilesWaitingCount > 0 ? FilesStatusBarInputs::Sync::syncing
                                         : FilesStatusBarInputs::Sync::idle;
    inputs.syncProblem = state.pauseText();
    inputs.unsyncedCount = state.unsyncedCount();
    inputs.unsyncedReasons = state.unsyncedReasons();
    inputs.syncSettled = firstPullEnded;
    return inputs;
}

QString language(const QWidget* widget, const char* french, const char* english)
{
    return AppL10n::of(widget).isFrench() ? QString::fromUtf8(french) : QString::fromUtf8(english);
}

QCoro::Task<> lookAgain(RealLocalSyncEngine* engine)
{
    const bool back = co_await engine->lookForSyncFolderAgain();
    QTextStream(stdout) << "look again: " << (back ? "resumed" : "still paused") << Qt::endl;
}

QCoro::Task<> downloadAgain(RealLocalSyncEngine* engine)
{
    const bool started = co_await engine->downloadDriveAgain();
    QTextStream(stdout) << "download again: " << (started ? "started" : "refused") << Qt::endl;
}

QCoro::Task<> restore(RealLocalSyncEngine* engine)
{
    co_await engine->restoreHeldDeletions();
    QTextStream(stdout) << "restored" << Qt::endl;
}

void pullLater(RealLocalSyncEngine* engine, int afterMs, std::function<void()> before = {})
{
    QTimer::singleShot(afterMs, engine, [engine, before = std::move(before)] {
        if (before)
            before();
        QTextStream(stdout) << "cycle: pull" << Qt::endl;
        fireAndForget(engine->rescanAll(), QStringLiteral("apercu"));
    });
}

void setReadable(const QStringList& paths, bool readable)
{
    const QFileDevice::Permissions all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString& path : paths)
        QFile::setPermissions(path, readable ? all : QFileDevice::Permissions());
}

void happen(const QString& scene, MirrorFixture& fx, FakeMirrorTree& tree)
{
    const QString root = fx.syncRoot();
    if (scene == QLatin1String("held")) {
        QDirIterator files(fx.local(QStringLiteral("Lot")), QDir::Files);
        while (files.hasNext())
            QFile::remove(files.next());
    } else if (scene == QLatin1String("missing")) {
        QDir(root).removeRecursively();
    } else if (scene == QLatin1String("emptied")) {
        for (const QString& entry : QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString path = QDir(root).filePath(entry);
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
    } else if (scene == QLatin1String("paused")) {
        fx.engine->setUserPaused(true);
    } else if (scene == QLatin1String("unreadable")) {
        tree.node(QStringLiteral("lot")).extra = QJsonObject { { QStringLiteral("sizeBytes"), QStringLiteral("?") } };
        fx.write(QStringLiteral("vide.txt"), QByteArray());
        RealLocalSyncEngine* engine = fx.engine.get();
        QTimer::singleShot(4000, engine, [engine] {
            QTextStream(stdout) << "cycle: pull" << Qt::endl;
            fireAndForget(engine->rescanAll(), QStringLiteral("apercu"));
        });
    } else if (scene == QLatin1String("unreadable-here")) {
        fx.write(QStringLiteral("illisible.txt"), "secret");
        QDir().mkpath(fx.local(QStringLiteral("Secret")));
        fx.write(QStringLiteral("Secret/dedans.txt"), "secret");
        const QStringList unreadable { fx.local(QStringLiteral("illisible.txt")), fx.local(QStringLiteral("Secret")),
            fx.local(QStringLiteral("Lot")) };
        setReadable(unreadable, false);
        QTextStream(stdout) << "unreadable: made" << Qt::endl;
        pullLater(fx.engine.get(), 4000);
        pullLater(fx.engine.get(), 12000, [unreadable] {
            setReadable(unreadable, true);
            QTextStream(stdout) << "unreadable: readable again" << Qt::endl;
        });
    } else if (scene == QLatin1String("move-blocked")) {
        // The folder appears first, then turns read-only, then the service moves "Lot" in.
        tree.addFolder(QStringLiteral("archive"), QStringLiteral("root"), QStringLiteral("Archive"));
        const QString archive = fx.local(QStringLiteral("Archive"));
        pullLater(fx.engine.get(), 500);
        pullLater(fx.engine.get(), 3000, [&tree, archive] {
            QFile::setPermissions(archive, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            tree.move(QStringLiteral("lot"), QStringLiteral("archive"), QStringLiteral("Lot"));
            QTextStream(stdout) << "move: archive read-only, lot moved on the service" << Qt::endl;
        });
        pullLater(fx.engine.get(), 7000);
        pullLater(fx.engine.get(), 12000, [archive] {
            QFile::setPermissions(archive, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QTextStream(stdout) << "move: archive writable again" << Qt::endl;
        });
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    preview::PreviewCommandLine commandLine(QStringLiteral("scene"),
        QStringLiteral("held, missing, emptied, paused, unreadable, unreadable-here, move-blocked, first-pull or none"), QStringLiteral("held"), 1440);
    const QCommandLineOption heightOption(QStringLiteral("height"), QStringLiteral("Window height."),
        QStringLiteral("px"), QStringLiteral("900"));
    const QCommandLineOption localeOption(
        QStringLiteral("locale"), QStringLiteral("fr or en."), QStringLiteral("code"), QStringLiteral("fr"));
    const QCommandLineOption printOption(QStringLiteral("print-buttons"), QStringLiteral("Print button centres."));
    commandLine.addOption(heightOption);
    commandLine.addOption(localeOption);
    commandLine.addOption(printOption);
    commandLine.process(app);
    const QString scene = commandLine.scene();
    const bool printButtons = !commandLine.value(printOption).isNull() || app.arguments().contains("--print-buttons");

    QTemporaryDir home;
    MirrorFixture fx(home.path());
    if (!fx.start())
        return 1;
    FakeMirrorTree tree(fx.service, QStringLiteral("d1"), QStringLiteral("root"));
    FakeDriveEdits edits(fx.service, tree);
    tree.addFolder(QStringLiteral("lot"), QStringLiteral("root"), QStringLiteral("Lot"));
    for (int i = 0; i < 25; ++i) {
        tree.addFile(QStringLiteral("f%1").arg(i), QStringLiteral("lot"),
            QStringLiteral("photo-%1.jpg").arg(i, 2, 10, QLatin1Char('0')), QByteArray(64 + i, 'x'));
    }
    for (const char* name : { "budget.xlsx", "notes.txt", "rapport.pdf" })
        tree.addFile(QString::fromLatin1(name), QStringLiteral("root"), QString::fromLatin1(name), "contenu");
    if (scene == QLatin1String("first-pull"))
        tree.listingDelayMs.insert(QStringLiteral("root"), 3000);
    fx.watchLocalChanges = true;
    fx.makeEngine();
    RealLocalSyncEngine* engine = fx.engine.get();

    PreviewSyncStatus status;
    QObject::connect(engine, &RealLocalSyncEngine::pauseStateChanged, &status, &PreviewSyncStatus::setPause);

    QWidget window;
    AppL10n::provide(&window, commandLine.value(localeOption));
    window.setGeometry(0, 0, commandLine.width(), commandLine.value(heightOption).toInt());
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* folder = new MirrorPauseBanner(status, MirrorPauseBanner::Kind::folder, &window);
    auto* held = new MirrorPauseBanner(status, MirrorPauseBanner::Kind::heldDeletions, &window);
    column->addWidget(folder);
    column->addWidget(held);
    column->addWidget(new OfflineBanner(status, &window));
    column->addWidget(new UnmaterializableBanner(status, &window));
    column->addWidget(new PushBlockedBanner(status, &window));
    // The browser's status bar, under the banners here so that it shows at any height.
    bool firstPullEnded = false;
    DesktopStatusBar* bar = preview::statusBar(statusInputs(status.state(), firstPullEnded), &window);
    column->addWidget(bar);
    auto* received = new QLabel(&window);
    received->setObjectName(QStringLiteral("serviceDeletions"));
    received->setContentsMargins(16, 8, 16, 8);
    column->addWidget(received);
    auto* listing = new QListWidget(&window);
    listing->setObjectName(QStringLiteral("folderListing"));
    column->addWidget(listing, 1);

    QObject::connect(folder, &MirrorPauseBanner::lookAgainRequested, engine,
        [engine] { fireAndForget(lookAgain(engine), QStringLiteral("apercu")); });
    QObject::connect(folder, &MirrorPauseBanner::downloadAgainRequested, engine,
        [engine] { fireAndForget(downloadAgain(engine), QStringLiteral("apercu")); });
    QObject::connect(held, &MirrorPauseBanner::deleteOnServiceRequested, engine, [engine] {
        engine->confirmHeldDeletions();
        QTextStream(stdout) << "deleted on the service" << Qt::endl;
    });
    QObject::connect(held, &MirrorPauseBanner::restoreRequested, engine,
        [engine] { fireAndForget(restore(engine), QStringLiteral("apercu")); });

    // The status bar, the folder as it is on disk and what the service received.
    std::optional<FilesStatusBarInputs> shownInputs;
    auto refresh = [&] {
        status.follow(*engine);
        const FilesStatusBarInputs inputs = statusInputs(status.state(), firstPullEnded);
        if (!shownInputs || shownInputs->syncProblem != inputs.syncProblem || shownInputs->sync != inputs.sync
            || shownInputs->unsyncedCount != inputs.unsyncedCount || shownInputs->syncSettled != inputs.syncSettled) {
            shownInputs = inputs;
            const char* mode = inputs.sync == FilesStatusBarInputs::Sync::paused ? "paused"
                : inputs.sync == FilesStatusBarInputs::Sync::syncing             ? "syncing"
                                                                                 : "idle";
            QTextStream(stdout) << "status: " << (inputs.syncSettled ? mode : "unknown") << ", unsynced "
                                << inputs.unsyncedCount << " (" << inputs.unsyncedReasons.join(QStringLiteral("; "))
                                << ")" << Qt::endl;
            DesktopStatusBar* next = preview::statusBar(inputs, &window);
            column->replaceWidget(bar, next);
            delete bar;
            bar = next;
            bar->show();
        }
        int deletions = 0;
        for (const RecordedRequest& request : fx.service.requests())
            deletions += request.method == "DELETE" ? 1 : 0;
        received->setText(language(&window, "Dossier local %1 — suppressions reçues par le service : %2",
            "Local folder %1 — deletions received by the service: %2")
                              .arg(QDir::toNativeSeparators(fx.syncRoot()))
                              .arg(deletions));
        QStringList files;
        QDirIterator entries(fx.syncRoot(), QDir::Files, QDirIterator::Subdirectories);
        while (entries.hasNext())
            files.append(QDir(fx.syncRoot()).relativeFilePath(entries.next()));
        files.sort();
        if (files != QStringList([&] {
                QStringList shown;
                for (int i = 0; i < listing->count(); ++i)
                    shown.append(listing->item(i)->text());
                return shown;
            }())) {
            listing->clear();
            listing->addItems(files);
        }
        if (printButtons) {
            for (AppButton* button : window.findChildren<AppButton*>()) {
                if (!button->isVisible())
                    continue;
                const QPoint centre = button->mapToGlobal(button->rect().center());
                QTextStream(stdout) << "button " << button->objectName() << ' ' << centre.x() << ' ' << centre.y()
                                    << Qt::endl;
            }
        }
    };
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &window, refresh);
    ticker.start(700);

    window.show();
    // The drive is written first; the scene then happens to the folder.
    QObject::connect(engine, &RealLocalSyncEngine::statusChanged, &window, [&, done = false](LocalSyncStatus s) mutable {
        if (done || s != LocalSyncStatus::synced)
            return;
        done = true;
        QTimer::singleShot(800, &window, [&] {
            fx.clock.advanceMsecs(EchoSet::graceMs + 1);
            happen(scene, fx, tree);
        });
    });
    // The end of the first pull: a "synced" after the pull began, not one of the start.
    QObject::connect(engine, &RealLocalSyncEngine::statusChanged, &window, [&, pulling = false](LocalSyncStatus s) mutable {
        pulling = pulling || s == LocalSyncStatus::downloading;
        firstPullEnded = firstPullEnded || (pulling && s == LocalSyncStatus::synced);
    });
    fireAndForget(engine->start(), QStringLiteral("apercu"));
    fx.activeDrive.load(tree.driveId(), tree.rootId());
    return app.exec();
}
