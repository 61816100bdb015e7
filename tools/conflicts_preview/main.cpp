// Shows the conflicts screen (three conflicts, none, or unreadable) in the light or dark
// theme, over a database of its own in a temporary folder.
#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/conflict_record_store.h"
#include "data_engine/db_connection.h"
#include "features/sync/application/conflicts_cubit.h"
#include "features/sync/presentation/conflicts_page.h"
#include "preview_support/preview_command_line.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

// Writes a conflict record for each seed, and a cached file row for those with a name. File dates
// are counted back from the detection time: for it1, 1765782927 gives an update at 1765782327, ten
// minutes earlier, and a creation one day earlier.
void seedConflicts(korvane::DbConnection& db)
{
    using namespace korvane;
    struct Seed {
        const char* id;
        const char* name; // none: no longer in the cached tree
        const char* kind;
        qint64 detectedAt;
        qint64 size;
        const char* hash;
    };
    const Seed seeds[] = {
        { "it1", "Budget prévisionnel 2026.xlsx", "update_update", 1'765'782'927, 48'213,
            "9f2c4e1a7b3d5f60e8a1c2b3d4e5f60718293a4b5c6d7e8f9a0b1c2d3e4f5a6b" },
        { "it2", "Compte rendu de la réunion de lancement du projet de refonte du site, version annotée.docx",
            "update_delete", 1'765'779'300, 1'532'904, "a1b2c3d4" },
        { "it3-6f1e0c2a-remote", nullptr, "remote_fork", 1'765'700'000, 0, nullptr },
    };
    for (const Seed& seed : seeds) {
        // The third seed has no name, so it gets a record without a file row, and its size and
        // hash go unread.
        if (seed.name) {
            DriveItemsCompanion row = DriveItemsCompanion::insert({ .id = QString::fromLatin1(seed.id),
                .driveId = QStringLiteral("d1"),
                .name = QString::fromUtf8(seed.name),
                .kind = QStringLiteral("file"),
                .createdAt = QDateTime::fromSecsSinceEpoch(seed.detectedAt - 86'400, Qt::UTC),
                .updatedAt = QDateTime::fromSecsSinceEpoch(seed.detectedAt - 600, Qt::UTC) });
            row.sizeBytes = seed.size;
            row.localDirty = true;
            row.syncStatus = QStringLiteral("pending");
            if (seed.hash)
                row.contentHash = QString::fromLatin1(seed.hash);
            db.upsert<DriveItemsTable>(row);
        }
        ConflictRecordStore::recordOn(db, QString::fromLatin1(seed.id), QString::fromLatin1(seed.kind), std::nullopt, 42,
            QDateTime::fromSecsSinceEpoch(seed.detectedAt, Qt::UTC));
    }
}

// Runs the scene's preparation through the database, then ends the caller's loop. The database and
// the loop must outlive the coroutine, which main ensures by staying in loop.exec() until quit()
// is called.
QCoro::Task<> prepareThenQuit(korvane::AppDatabase* database, QString scene, QEventLoop* loop)
{
    // Dropping the table makes later queries on it fail, which gives the error scene. Any scene
    // other than list and error, such as empty, leaves the database as it was opened.
    std::function<void(korvane::DbConnection&)> prepare = [scene](korvane::DbConnection& db) {
        if (scene == QLatin1String("list"))
            seedConflicts(db);
        else if (scene == QLatin1String("error"))
            db.execute(QStringLiteral("DROP TABLE conflict_records"));
    };
    co_await database->run<void>(std::move(prepare));
    loop->quit();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(
        QStringLiteral("scene"), QStringLiteral("list, empty or error"), QStringLiteral("list"), 900);
    commandLine.process(app);

    // Declared before the database and so destroyed after it: the folder is removed only once the
    // database object is gone.
    QTemporaryDir folder;
    korvane::ManualClock clock;
    korvane::AppDatabase database(folder.filePath(QStringLiteral("korvane_files.sqlite")));
    {
        // Holds main here until the preparation is done, so that the page below is built over
        // finished data.
        QEventLoop loop;
        QCoro::Task<> preparing = prepareThenQuit(&database, commandLine.scene(), &loop);
        loop.exec();
    }
    korvane::ConflictRecordStore records(database);

    // Declared after the records and the clock, so it is destroyed before them, along with the
    // page it owns.
    QWidget window;
    window.setGeometry(0, 0, commandLine.width(), 860);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new korvane::ConflictsPage(std::make_unique<korvane::ConflictsCubit>(records, clock), [] {}, &window));
    window.show();
    return app.exec();
}
