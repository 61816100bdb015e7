// Shows the screen of pinned items (several pins, none, still loading, or unreadable) in
// the light or dark theme, over a database of its own in a temporary folder.
#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/db_connection.h"
#include "data_engine/download_enqueuer.h"
#include "data_engine/drive_tree_store.h"
#include "data_engine/hydration_state_store.h"
#include "data_engine/pinned_item_store.h"
#include "features/pinning/application/folder_hydrator.h"
#include "features/pinning/application/pinning_service.h"
#include "features/pinning/presentation/cached_copy_opener.h"
#include "features/pinning/presentation/pinned_page.h"
#include "features/sync/data/selective_sync_remote_datasource.h"
#include "preview_support/preview_command_line.h"
#include "services/network/http_client.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Nothing is downloaded in the preview: no copy exists and nothing is queued.
class NoDownloads final : public korvane::DownloadEnqueuer {
public:
    // Answers with the requested item's own id, so a caller that awaits the enqueue still gets a
    // result.
    QCoro::Task<QString> enqueue(korvane::DownloadRequest request) override { co_return request.itemId; }
    QCoro::Task<std::optional<QString>> cachedPath(QString) override { co_return std::nullopt; }
};

// Nothing is opened in the preview either.
class NoOpening final : public korvane::CachedCopyOpener {
public:
    void openCachedById(QWidget*, const QString&, const QString&) override { }
};

QCoro::Task<QString> previewDeviceId()
{
    co_return QStringLiteral("preview");
}

// Fills the database one item at a time, each write awaited before the next starts. Both pointers
// are used after suspension points, so the database and the clock must outlive the task; main
// declares them outside the loop that waits for it.
QCoro::Task<> seed(korvane::AppDatabase* database, korvane::ManualClock* clock)
{
    // A null name means that the item is pinned without a row in the cached tree.
    struct Seed {
        const char* id;
        const char* name;
        bool folder;
    };
    const Seed seeds[] = {
        { "it1", "Projets clients 2026", true },
        { "it2", "Contrat cadre signé — Atelier Lumière.pdf", false },
        { "it3", "Compte rendu de la réunion de lancement du projet de refonte du site, version annotée.docx", false },
        { "it4", "Photos du séminaire", true },
        { "it5", nullptr, false }, // not in the cached tree: shown under its id
        { "it6", "Budget prévisionnel.xlsx", false },
    };
    korvane::PinnedItemStore pins(*database, *clock);
    for (const Seed& item : seeds) {
        if (item.name) {
            // Ids are plain ASCII, so Latin-1 is enough for them. The names hold accents and a
            // long dash and need UTF-8: read as Latin-1, each "é" would turn into two characters.
            korvane::DriveItemsCompanion row
                = korvane::DriveItemsCompanion::insert({ .id = QString::fromLatin1(item.id),
                    .driveId = QStringLiteral("d1"),
                    .name = QString::fromUtf8(item.name),
                    .kind = item.folder ? QStringLiteral("folder") : QStringLiteral("file"),
                    .createdAt = clock->nowUtc(),
                    .updatedAt = clock->nowUtc() });
            co_await database->upsertItem(std::move(row));
        }
        // Runs for unnamed items too, so each pin is made with the clock a minute earlier than for
        // the one before: 60 seconds behind the start for it1, 360 for it6. The tree row above is
        // stamped before the step.
        clock->advanceSecs(-60);
        // Named locals live in the coroutine frame, so they stay valid for as long as the pin is
        // awaited.
        const QString itemId = QString::fromLatin1(item.id);
        const QString driveId = QStringLiteral("d1");
        QCoro::Task<> pinning = pins.pin(itemId, driveId, item.folder);
        co_await std::move(pinning);
    }
}

// The pins' table is gone, so the screen's first read fails.
QCoro::Task<> breakPinsThenQuit(korvane::AppDatabase* database, QEventLoop* loop)
{
    std::function<int(korvane::DbConnection&)> drop
        = [](korvane::DbConnection& db) { return db.execute(QStringLiteral("DROP TABLE pinned_items")); };
    // The loop is released only once the drop has been awaited, so main builds the page with the
    // table already missing.
    co_await database->run<int>(std::move(drop));
    loop->quit();
}

// Keeps the database worker busy past the screenshot, so the first read never answers.
QCoro::Task<> holdDatabase(korvane::AppDatabase* database)
{
    std::function<int(korvane::DbConnection&)> hold = [](korvane::DbConnection&) {
        // Blocks the thread that runs the job, not the event loop, so the window keeps painting.
        // The loading state can last about 30 seconds.
        QThread::sleep(30);
        return 0;
    };
    co_await database->run<int>(std::move(hold));
}

QCoro::Task<> seedThenQuit(korvane::AppDatabase* database, korvane::ManualClock* clock, QEventLoop* loop)
{
    co_await seed(database, clock);
    loop->quit();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(
        QStringLiteral("scene"), QStringLiteral("list, empty, loading or error"), QStringLiteral("list"), 1100);
    commandLine.process(app);

    // Declared before the database so that it is destroyed after it: the file is closed before the
    // folder is deleted.
    QTemporaryDir folder;
    korvane::ManualClock clock;
    korvane::AppDatabase database(folder.filePath(QStringLiteral("korvane_files.sqlite")));
    const QString scene = commandLine.scene();
    // The empty scene needs no branch, since a new database has no pins.
    if (scene == QLatin1String("list")) {
        // A local loop lets the awaited database work finish before the page exists. The task must
        // still be pending when exec() starts, because a quit() sent earlier has no effect.
        QEventLoop loop;
        QCoro::Task<> seeding = seedThenQuit(&database, &clock, &loop);
        loop.exec();
    } else if (scene == QLatin1String("error")) {
        QEventLoop loop;
        QCoro::Task<> breaking = breakPinsThenQuit(&database, &loop);
        loop.exec();
    }
    // Kept outside the branch so the task object lives as long as the window. Nothing waits for it
    // here, so the page is built while the worker is held.
    std::optional<QCoro::Task<>> holding;
    if (scene == QLatin1String("loading"))
        holding.emplace(holdDatabase(&database));

    korvane::HttpClientOptions httpOptions;
    // A loopback address keeps requests made through this client on this machine.
    httpOptions.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:9"));
    korvane::HttpClient client(httpOptions);
    NoDownloads downloads;
    korvane::DriveTreeStore tree(database);
    korvane::HydrationStateStore hydration(database);
    korvane::FolderHydrator hydrator(tree, hydration, downloads);
    korvane::SelectiveSyncRemoteDatasource selectiveSync(client);
    korvane::PinningService pinning(
        database, clock, downloads, hydrator, selectiveSync, [] { return previewDeviceId(); });
    NoOpening opener;

    // Declared last, so it goes first at exit and takes the layout and the page with it, while the
    // service and the opener that the page was given still exist.
    QWidget window;
    window.setGeometry(0, 0, commandLine.width(), 700);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new korvane::PinnedPage(pinning, opener, &window));
    window.show();
    return app.exec();
}
