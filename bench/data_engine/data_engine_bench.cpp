// The local database against plain SQLite C API code doing the same work, in the same
// run; prints each pair's ratio.
#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/drive_item_companion_mapper.h"
#include "data_engine/drive_item_row_mapper.h"
#include "data_engine/local_drive_repository_impl.h"
#include "shared_models/files_repository.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <sqlite3.h>

using namespace korvane;

namespace {

// Times two jobs, storing 100,000 items page by page and delivering the first result of a
// 10,000-child folder, each once through the repository layer and once through hand-written SQLite
// calls. Both storing benchmarks take their rows from one in-memory source, and both reading
// benchmarks open one database file that is filled at first use. Opening, schema creation and row
// counting are kept out of the measured time where the code pauses it or does them before the
// loop. The reporter collects each benchmark's time as it finishes, so the ratios can be worked
// out only after the whole run.
constexpr int kPageSize = 200;
// Must be a multiple of kPageSize * kPagesPerFolder: 100,000 / (200 * 50) gives 10 folders. A
// remainder would be lost in the integer division in source(), and the row count check would then
// fail.
constexpr int kTotalItems = 100'000;
constexpr int kPagesPerFolder = 50;
constexpr int kWatchedChildren = 10'000;

// The result depends on nothing but the two numbers, so each benchmark stores identical rows.
// makeItem(3, 20) gives id "item-3-20", parent "folder-3", size 1020 and, as 20 % 10 is 0, a
// folder. The times are whole seconds, so storing them as seconds loses nothing.
DriveItem makeItem(int folder, int index)
{
    DriveItem item;
    item.id = QStringLiteral("item-%1-%2").arg(folder).arg(index);
    item.driveId = QStringLiteral("drive");
    item.name = QStringLiteral("Document %1.docx").arg(index);
    item.kind = index % 10 == 0 ? ItemKind::Folder : ItemKind::File;
    item.parentId = QStringLiteral("folder-%1").arg(folder);
    item.size = 1000 + index;
    item.mimeType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    item.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + index);
    item.updatedAt = QDateTime::fromSecsSinceEpoch(1'700'100'000 + index);
    item.scanStatus = ScanStatus::Clean;
    item.dlpStatus = DlpStatus::Clean;
    item.contentHash = QStringLiteral("sha256-%1").arg(index);
    item.currentVersion = 2;
    return item;
}

// Pages served from memory, so the benchmark measures the database side only.
class MemoryFilesRepository final : public FilesRepository {
public:
    explicit MemoryFilesRepository(int folders)
    {
        for (int folder = 0; folder < folders; ++folder) {
            // The key is the same text makeItem uses as parentId, so a folder id taken from this
            // map also finds its children in the database.
            auto& pages = m_pages[QStringLiteral("folder-%1").arg(folder)];
            for (int page = 0; page < kPagesPerFolder; ++page) {
                ChildrenResult result;
                for (int i = 0; i < kPageSize; ++i)
                    result.items.append(makeItem(folder, page * kPageSize + i));
                // False for the last page alone: with page 49, 49 + 1 < 50 fails.
                result.hasMore = page + 1 < kPagesPerFolder;
                pages.push_back(result);
            }
        }
    }
    const std::map<QString, std::vector<ChildrenResult>>& pages() const { return m_pages; }

    // Pages count from 1, so page 1 reads index 0, and the page must lie between 1 and
    // kPagesPerFolder because the vector index is not checked. An unknown folder makes at() throw.
    // The other arguments are ignored: a page holds kPageSize items whatever is asked for.
    QCoro::Task<ChildrenResult> listChildren(QString, QString folderId, int, int page) override
    {
        // A copy: QCoro 0.8 moves from an lvalue given to co_return.
        ChildrenResult copy = m_pages.at(folderId)[std::size_t(page - 1)];
        // Giving up the local copy leaves m_pages whole for the later iterations and for the raw
        // benchmark, which reads the same pages.
        co_return copy;
    }
    // Being noreturn, it lets the overrides below do without a return value. They contain no
    // co_return, so they are ordinary functions, and the exception leaves at the call itself, not
    // when the task is awaited.
    [[noreturn]] static void unused() { throw std::logic_error("unused"); }
    QCoro::Task<DriveItem> getRoot(QString) override { unused(); }
    QCoro::Task<DriveItem> getItem(QString, QString) override { unused(); }
    QCoro::Task<DriveItem> createFolder(QString, QString, QString) override { unused(); }
    QCoro::Task<DriveItem> renameItem(QString, QString, QString) override { unused(); }
    QCoro::Task<DriveItem> moveItem(QString, QString, QString) override { unused(); }
    QCoro::Task<DriveItem> copyItem(QString, QString, std::optional<QString>, QString) override { unused(); }
    QCoro::Task<void> deleteItem(QString, QString) override { unused(); }
    QCoro::Task<BatchDeleteResult> batchDelete(QString, QStringList) override { unused(); }
    QCoro::Task<BatchOperationResult> batchMove(QString, QStringList, QString) override { unused(); }
    QCoro::Task<BatchOperationResult> batchCopy(QString, QStringList, QString) override { unused(); }
    QCoro::Task<DriveItem> updateContent(QString, QString, QString, std::optional<QString>) override { unused(); }
    QCoro::Task<DriveItem> createBlankDocument(QString, QString, QString, BlankDocumentType) override { unused(); }

private:
    std::map<QString, std::vector<ChildrenResult>> m_pages;
};

MemoryFilesRepository& source()
{
    // Built at the first call and then kept until the process ends. In BM_RepositoryUpsertPages
    // that call comes while the timing is paused.
    static MemoryFilesRepository repository(kTotalItems / (kPageSize * kPagesPerFolder));
    return repository;
}

QString freshPath(QTemporaryDir& dir)
{
    // The counter is shared by all callers and never goes back, so each iteration gets a file that
    // does not exist yet and starts with an empty table.
    static int counter = 0;
    return dir.filePath(QStringLiteral("bench-%1.sqlite").arg(++counter));
}

void check(int rc, sqlite3* db)
{
    // SQLite has three codes for success: OK for most calls, ROW and DONE for a step. The message
    // belongs to the connection's latest call, so check must directly follow the call it judges.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void bindText(sqlite3_stmt* s, int i, const QString& v)
{
    // The length is in bytes, two for each UTF-16 unit: "file" gives 8. SQLITE_STATIC means SQLite
    // keeps the pointer and makes no copy, so the string must stay alive and unchanged until the
    // statement has been stepped.
    sqlite3_bind_text16(s, i, v.utf16(), int(v.size() * 2), SQLITE_STATIC);
}
void bindOptText(sqlite3_stmt* s, int i, const std::optional<QString>& v)
{
    // The null has to be bound explicitly: sqlite3_reset keeps old bindings, so skipping the call
    // would store the previous row's value again.
    if (v)
        bindText(s, i, *v);
    else
        sqlite3_bind_null(s, i);
}

// ---- 100,000 upserts in pages of 200 ---------------------------------------------

void BM_RepositoryUpsertPages(benchmark::State& state)
{
    QTemporaryDir dir;
    const ManualClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        AppDatabase db(freshPath(dir));
        test::runTask(db.readSyncState(QStringLiteral("open"))); // create the schema outside the timing
        LocalDriveRepositoryImpl repository(db, source(), clock);
        state.ResumeTiming();
        // Only the folder id is used here; the repository gets the pages itself through
        // listChildren.
        for (const auto& [folder, pages] : source().pages())
            test::runTask(repository.hydrateFolder(QStringLiteral("drive"), folder), 600000);
        state.PauseTiming();
        const auto count = test::runTask(db.run<qint64>([](DbConnection& c) {
            qint64 n = 0;
            c.query(
                QStringLiteral("SELECT COUNT(*) FROM drive_items"), {}, [&](Statement& s) { n = s.columnInt64(0); });
            return n;
        }));
        state.ResumeTiming();
        // Keeps a run that stopped early from passing as a fast one: a single missing page would
        // give 99,800.
        if (count != kTotalItems) {
            std::fprintf(stderr, "rows stored: %lld\n", static_cast<long long>(count));
            state.SkipWithError("wrong row count");
            break;
        }
    }
}

void BM_RawUpsertPages(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshPath(dir);
        {
            // The inner scope matters: this object is destroyed before the plain connection opens
            // the same file.
            AppDatabase db(path); // the same schema
            test::runTask(db.readSyncState(QStringLiteral("open")));
        }
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        state.ResumeTiming();
        sqlite3_stmt* insert = nullptr;
        // Prepared once per database and reused for all 100,000 rows, which is the long life the
        // PERSISTENT flag announces. A plain INSERT is enough because the table starts empty and
        // no id occurs twice.
        check(sqlite3_prepare_v3(db,
                  "INSERT INTO drive_items (id, drive_id, parent_id, name, kind, size_bytes, mime_type, content_hash, "
                  "current_version, scan_status, dlp_status, created_at, updated_at, sync_status, local_dirty, "
                  "is_trashed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)",
                  -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr),
            db);
        for (const auto& [folder, pages] : source().pages()) {
            for (const ChildrenResult& page : pages) {
                // One transaction per page, so 10 folders of 50 pages make 500 commits of 200
                // rows. IMMEDIATE takes the write lock at the start instead of at the first
                // insert.
                check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
                for (const DriveItem& item : page.items) {
                    // These texts need names: bindText passes on bare pointers, and a temporary
                    // would be gone before sqlite3_step reads it.
                    const QString kind = item.isFolder() ? QStringLiteral("folder") : QStringLiteral("file");
                    const QString scan = DriveItemCompanionMapper::scanName(item.scanStatus);
                    const QString dlp = DriveItemCompanionMapper::dlpName(item.dlpStatus);
                    static const QString synced = QStringLiteral("synced");
                    bindText(insert, 1, item.id);
                    bindText(insert, 2, item.driveId);
                    bindOptText(insert, 3, item.parentId);
                    bindText(insert, 4, item.name);
                    bindText(insert, 5, kind);
                    sqlite3_bind_int64(insert, 6, item.size);
                    bindOptText(insert, 7, item.mimeType);
                    bindOptText(insert, 8, item.contentHash);
                    sqlite3_bind_int64(insert, 9, item.currentVersion);
                    bindText(insert, 10, scan);
                    bindText(insert, 11, dlp);
                    // Dereferenced without a test, which relies on makeItem always setting
                    // createdAt.
                    sqlite3_bind_int64(insert, 12, item.createdAt->toSecsSinceEpoch());
                    sqlite3_bind_int64(insert, 13, item.updatedAt.toSecsSinceEpoch());
                    bindText(insert, 14, synced);
                    sqlite3_bind_int64(insert, 15, 0);
                    sqlite3_bind_int64(insert, 16, 0);
                    check(sqlite3_step(insert), db);
                    // Makes the statement ready for the next row. The bindings survive, but all 16
                    // are set again for each item.
                    sqlite3_reset(insert);
                }
                check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
            }
        }
        // Must come before sqlite3_close, which refuses to close a connection that still has open
        // statements.
        sqlite3_finalize(insert);
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// ---- first emission of a folder of 10,000 children -------------------------------

QString& watchedPath()
{
    // Declared before path because the lambda below uses it. Being static, it keeps the folder and
    // its database on disk until the process ends.
    static QTemporaryDir dir;
    // The lambda runs once, at the first call, and its AppDatabase is destroyed before the path is
    // handed out.
    static QString path = [] {
        const QString p = dir.filePath(QStringLiteral("watched.sqlite"));
        AppDatabase db(p);
        std::vector<DriveItemsCompanion> rows;
        // Folder 0 gives the rows the parent "folder-0", which both reading benchmarks ask for.
        for (int i = 0; i < kWatchedChildren; ++i)
            rows.push_back(DriveItemCompanionMapper::toCompanion(makeItem(0, i)));
        test::runTask(db.upsertItems(std::move(rows)), 600000);
        return p;
    }();
    return path;
}

void BM_WatchFolderFirstEmission(benchmark::State& state)
{
    AppDatabase db(watchedPath());
    const ManualClock clock;
    LocalDriveRepositoryImpl repository(db, source(), clock);
    test::runTask(db.readSyncState(QStringLiteral("open"))); // open outside the timing
    for (auto _ : state) {
        // A new live query for each iteration, since only its first result is to be measured.
        auto live = repository.watchFolder(QStringLiteral("drive"), QStringLiteral("folder-0"));
        QEventLoop loop;
        // Connected before the loop starts. The signal has to arrive while exec() runs: one sent
        // earlier would be missed and the loop would go on waiting.
        QObject::connect(live.get(), &LiveQueryBase::updated, &loop, &QEventLoop::quit);
        loop.exec();
        if (live->value().size() != kWatchedChildren)
            state.SkipWithError("no emission");
        benchmark::DoNotOptimize(live->value().data());
    }
}

void BM_RawSelectFolder(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open(watchedPath().toUtf8().constData(), &db);
    const QString drive = QStringLiteral("drive");
    const QString folder = QStringLiteral("folder-0");
    auto text = [](sqlite3_stmt* s, int i) {
        // Makes a copy, as SQLite's buffer is valid only until the next step or finalize.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    };
    auto optText = [&](sqlite3_stmt* s, int i) -> std::optional<QString> {
        // The type is asked first so that NULL becomes an absent value and not an empty string.
        if (sqlite3_column_type(s, i) == SQLITE_NULL)
            return std::nullopt;
        return text(s, i);
    };
    for (auto _ : state) {
        sqlite3_stmt* select = nullptr;
        // Prepared anew in each iteration, so parsing and planning the query count towards the raw
        // time.
        check(sqlite3_prepare_v2(db,
                  "SELECT id, drive_id, parent_id, name, kind, size_bytes, mime_type, content_hash, "
                  "current_version, scan_status, dlp_status, created_at, updated_at, sync_status, "
                  "local_dirty FROM drive_items WHERE drive_id = ? AND parent_id = ? AND is_trashed = 0 "
                  "ORDER BY kind ASC, name ASC",
                  -1, &select, nullptr),
            db);
        bindText(select, 1, drive);
        bindText(select, 2, folder);
        QList<DriveItem> items;
        // The loop ends on any code but ROW, an error included; the size check after it catches a
        // result cut short.
        while (sqlite3_step(select) == SQLITE_ROW) {
            DriveItem item;
            // Columns count from 0 in the order of the SELECT list, while parameters count from 1.
            // A column added in the middle shifts every number after it.
            item.id = text(select, 0);
            item.driveId = text(select, 1);
            item.parentId = optText(select, 2);
            item.name = text(select, 3);
            item.kind = text(select, 4) == u"folder" ? ItemKind::Folder : ItemKind::File;
            item.size = sqlite3_column_int64(select, 5);
            item.mimeType = optText(select, 6);
            item.contentHash = optText(select, 7);
            item.currentVersion = sqlite3_column_int64(select, 8);
            const auto scan = optText(select, 9);
            // A NULL status still needs a value: Pending for the scan, Unknown for the other one
            // below.
            item.scanStatus = scan ? DriveItemRowMapper::scanFromName(*scan) : ScanStatus::Pending;
            const auto dlp = optText(select, 10);
            item.dlpStatus = dlp ? DriveItemRowMapper::dlpFromName(*dlp) : DlpStatus::Unknown;
            item.createdAt = dateTimeFromSeconds(sqlite3_column_int64(select, 11));
            item.updatedAt = dateTimeFromSeconds(sqlite3_column_int64(select, 12));
            item.syncStatus = DriveItemRowMapper::syncFromName(text(select, 13));
            item.localDirty = sqlite3_column_int64(select, 14) != 0;
            items.push_back(std::move(item));
        }
        sqlite3_finalize(select);
        if (items.size() != kWatchedChildren)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(items.data());
    }
    sqlite3_close(db);
}

// Both halves of a pair use the same unit and the same number of iterations, so their times can be
// divided directly.
BENCHMARK(BM_RepositoryUpsertPages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawUpsertPages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WatchFolderFirstEmission)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RawSelectFolder)->Unit(benchmark::kMillisecond)->Iterations(20);

// Keeps the real time per iteration of each benchmark to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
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
    // Has to exist before the benchmarks run, as they depend on Qt's event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Above 1 means the repository is slower: 900 ms against 600 ms would print 1.50.
    const double upsert = reporter.time("BM_RepositoryUpsertPages") / reporter.time("BM_RawUpsertPages");
    const double watch = reporter.time("BM_WatchFolderFirstEmission") / reporter.time("BM_RawSelectFolder");
    std::printf("\nRatio upsert 100,000 items in pages of 200 (repository / raw): %.2f (goal <= 2.0)\n", upsert);
    std::printf(
        "Ratio first emission of watchFolder, 10,000 children (live query / raw select): %.2f (goal <= 1.5)\n", watch);
    benchmark::Shutdown();
    return 0;
}
