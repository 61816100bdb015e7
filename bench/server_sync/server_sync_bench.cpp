// Applying delta pages through the sync's page step (one transaction per page with its
// cursor, conflict detection and remote snapshots on, as the application runs it)
// against plain SQLite upserts of the same rows in pages of the same size, in the same
// run; prints the ratio.
#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "features/sync/application/delta_page_applier.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <sqlite3.h>

using namespace korvane;

namespace {

constexpr int kPages = 200;
constexpr int kChangesPerPage = 500;

const QString kBenchDrive = QStringLiteral("drive");

QJsonObject payloadOf(int index)
{
    return QJsonObject { { "name", QStringLiteral("Document %1.docx").arg(index) },
        { "parentId", QStringLiteral("folder-%1").arg(index / 1000) }, { "itemType", "FILE" },
        { "mimeType", "application/vnd.openxmlformats-officedocument.wordprocessingml.document" },
        { "sizeBytes", 1000 + index }, { "contentHash", QStringLiteral("sha256-%1").arg(index) },
        { "currentVersion", 2 } };
}

const std::vector<DeltaPage>& pages()
{
    static const std::vector<DeltaPage> all = [] {
        std::vector<DeltaPage> result;
        for (int page = 0; page < kPages; ++page) {
            DeltaPage delta;
            for (int i = 0; i < kChangesPerPage; ++i) {
                const int index = page * kChangesPerPage + i;
                delta.changes.push_back(DeltaChangeDto { index + 1, QStringLiteral("ITEM_UPDATED"),
                    QStringLiteral("item-%1").arg(index), payloadOf(index) });
            }
            delta.nextCursor = (page + 1) * kChangesPerPage;
            delta.hasMore = page + 1 < kPages;
            result.push_back(std::move(delta));
        }
        return result;
    }();
    return all;
}

QString freshPath(QTemporaryDir& dir)
{
    static int counter = 0;
    return dir.filePath(QStringLiteral("bench-%1.sqlite").arg(++counter));
}

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void bindText(sqlite3_stmt* s, int i, const QString& v)
{
    sqlite3_bind_text16(s, i, v.utf16(), int(v.size() * 2), SQLITE_TRANSIENT);
}

qint64 rowCount(AppDatabase& db)
{
    std::function<qint64(DbConnection&)> count = [](DbConnection& c) {
        qint64 n = 0;
        c.query(QStringLiteral("SELECT COUNT(*) FROM drive_items"), {}, [&](Statement& s) { n = s.columnInt64(0); });
        return n;
    };
    return test::runTask(db.run<qint64>(std::move(count)));
}

void BM_DeltaPages(benchmark::State& state)
{
    QTemporaryDir dir;
    const ManualClock clock;
    pages();
    for (auto _ : state) {
        state.PauseTiming();
        AppDatabase db(freshPath(dir));
        test::runTask(db.readSyncState(kBenchDrive)); // the schema, outside the timing
        state.ResumeTiming();
        for (const DeltaPage& page : pages()) {
            const DeltaApplyContext context { .driveId = kBenchDrive,
                .now = clock.nowUtc(),
                .currentUserId = QStringLiteral("user"),
                .detectConflicts = true,
                .recordRemoteSnapshots = true };
            std::function<void(DbConnection&)> commit = [&page, context](DbConnection& c) {
                DeltaPageApplier::applyOn(c, context, page);
                SyncStatesCompanion row = SyncStatesCompanion::insert({ .driveId = kBenchDrive });
                row.deltaCursor = page.nextCursor;
                row.snapshotComplete = true;
                row.lastSyncAt = context.now;
                row.phase = QStringLiteral("idle");
                c.upsert<SyncStatesTable>(row);
            };
            test::runTask(db.transaction<void>(std::move(commit)), 600000);
        }
        state.PauseTiming();
        if (rowCount(db) != kPages * kChangesPerPage)
            state.SkipWithError("wrong row count");
        state.ResumeTiming();
    }
}

void BM_RawUpserts(benchmark::State& state)
{
    QTemporaryDir dir;
    const ManualClock clock;
    pages();
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshPath(dir);
        {
            AppDatabase db(path);
            test::runTask(db.readSyncState(kBenchDrive));
        }
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        state.ResumeTiming();
        sqlite3_stmt* upsert = nullptr;
        check(sqlite3_prepare_v3(db,
                  "INSERT INTO drive_items (id, drive_id, parent_id, name, kind, size_bytes, mime_type, content_hash, "
                  "current_version, created_at, updated_at, remote_seq, sync_status, local_dirty) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) ON CONFLICT(id) DO UPDATE SET "
                  "drive_id = excluded.drive_id, parent_id = excluded.parent_id, name = excluded.name, "
                  "kind = excluded.kind, size_bytes = excluded.size_bytes, mime_type = excluded.mime_type, "
                  "content_hash = excluded.content_hash, current_version = excluded.current_version, "
                  "created_at = excluded.created_at, updated_at = excluded.updated_at, "
                  "remote_seq = excluded.remote_seq, sync_status = excluded.sync_status, "
                  "local_dirty = excluded.local_dirty",
                  -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr),
            db);
        const qint64 now = clock.nowUtc().toSecsSinceEpoch();
        for (const DeltaPage& page : pages()) {
            check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
            for (const DeltaChangeDto& change : page.changes) {
                const QJsonObject& p = change.payload;
                bindText(upsert, 1, *change.itemId);
                bindText(upsert, 2, kBenchDrive);
                bindText(upsert, 3, p.value(u"parentId").toString());
                bindText(upsert, 4, p.value(u"name").toString());
                bindText(upsert, 5, QStringLiteral("file"));
                sqlite3_bind_int64(upsert, 6, p.value(u"sizeBytes").toInteger());
                bindText(upsert, 7, p.value(u"mimeType").toString());
                bindText(upsert, 8, p.value(u"contentHash").toString());
                sqlite3_bind_int64(upsert, 9, p.value(u"currentVersion").toInteger());
                sqlite3_bind_int64(upsert, 10, now);
                sqlite3_bind_int64(upsert, 11, now);
                sqlite3_bind_int64(upsert, 12, change.sequenceNumber);
                bindText(upsert, 13, QStringLiteral("synced"));
                sqlite3_bind_int64(upsert, 14, 0);
                check(sqlite3_step(upsert), db);
                sqlite3_reset(upsert);
            }
            check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        }
        sqlite3_finalize(upsert);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_DeltaPages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawUpserts)->Unit(benchmark::kMillisecond)->Iterations(3);

class DeltaRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double time(const std::string& prefix) const
    {
        for (const auto& [name, value] : m_times)
            if (name.rfind(prefix, 0) == 0)
                return value;
        return 0;
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    DeltaRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ratio = reporter.time("BM_DeltaPages") / reporter.time("BM_RawUpserts");
    std::printf("\nRatio 200 delta pages of 500 changes (sync / raw upserts): %.2f (goal <= 2.0)\n", ratio);
    return 0;
}
