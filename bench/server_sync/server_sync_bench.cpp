// Applying delta pages through the sync's page step (one transaction per page with its
// cursor, conflict detection and remote snapshots on, as the application runs it)
// against prepared SQLite upserts of the same items in pages of the same size. Each round
// runs every side once, in turn, on a fresh file of the same schema in the same folder,
// opened with the same flags and pragmas as the application's connection; the order of
// the sides turns each round so none always runs on a cache the previous one warmed.
// Prints the median ratio over the rounds and its spread.
//
// For a profiler: --only=sync, --only=upserts or --only=both-rows runs that side alone,
// and --rounds=N sets the number of rounds (nine by default).
#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "features/sync/application/delta_page_applier.h"
#include "support/run_task.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/resource.h>
#include <optional>
#include <time.h>
#include <vector>

using namespace korvane;

namespace {

// The row count checks of each side expect the product of these two, 200 * 500 = 100000 rows,
// which holds because every change has an item id of its own.
constexpr int kPages = 200;
constexpr int kChangesPerPage = 500;

const QString kBenchDrive = QStringLiteral("drive");

// The keys must match those rawUpserts reads back. Integer division puts 1000 consecutive items
// under one parent: 0 to 999 go to folder-0, 1000 starts folder-1, so a folder spans two pages.
QJsonObject payloadOf(int index)
{
    return QJsonObject { { "name", QStringLiteral("Document %1.docx").arg(index) },
        { "parentId", QStringLiteral("folder-%1").arg(index / 1000) }, { "itemType", "FILE" },
        { "mimeType", "application/vnd.openxmlformats-officedocument.wordprocessingml.document" },
        { "sizeBytes", 1000 + index }, { "contentHash", QStringLiteral("sha256-%1").arg(index) },
        { "currentVersion", 2 } };
}

// Builds the pages on the first call and hands out the same vector afterwards, so each side of
// each round reads identical input and references into it stay valid until the program ends.
const std::vector<DeltaPage>& pages()
{
    static const std::vector<DeltaPage> all = [] {
        std::vector<DeltaPage> result;
        for (int page = 0; page < kPages; ++page) {
            DeltaPage delta;
            for (int i = 0; i < kChangesPerPage; ++i) {
                // Numbers run on across pages: page 3, change 7 gives index 1507, so item-1507
                // with sequence number 1508. No id or sequence number occurs twice.
                const int index = page * kChangesPerPage + i;
                delta.changes.push_back(DeltaChangeDto { index + 1, QStringLiteral("ITEM_UPDATED"),
                    QStringLiteral("item-%1").arg(index), payloadOf(index) });
            }
            // Equals the sequence number of the page's last change: page 0 ends with index 499,
            // sequence 500, and its cursor is 500.
            delta.nextCursor = (page + 1) * kChangesPerPage;
            // False for page 199 alone, the last one.
            delta.hasMore = page + 1 < kPages;
            result.push_back(std::move(delta));
        }
        return result;
    }();
    return all;
}

// The counter lives as long as the process, so no two calls return the same name and no side finds
// rows left by an earlier one.
QString freshPath(QTemporaryDir& dir)
{
    static int counter = 0;
    return dir.filePath(QStringLiteral("bench-%1.sqlite").arg(++counter));
}

// Accepts the three codes a successful call can return: OK from prepare, bind or exec, DONE from a
// finished write, ROW from a query. The message is read from the connection, so it must be called
// before another call on db replaces the error.
void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// UTF-8, SQLite's own text form, from bytes that stay put until the statement is reset:
// no copy on SQLite's side and no conversion of the stored text.
void bindText(sqlite3_stmt* s, int i, const QByteArray& utf8)
{
    sqlite3_bind_text(s, i, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
}

// Length -1 makes SQLite read up to the terminating zero. SQLITE_STATIC means no copy is taken, so
// pass only text that outlives the statement's use, such as a string literal.
void bindText(sqlite3_stmt* s, int i, const char* literal)
{
    sqlite3_bind_text(s, i, literal, -1, SQLITE_STATIC);
}

qint64 rowCount(AppDatabase& db)
{
    // The count is returned by value from the callback, so nothing in this frame is shared with
    // the code that runs the query.
    std::function<qint64(DbConnection&)> count = [](DbConnection& c) {
        qint64 n = 0;
        c.query(QStringLiteral("SELECT COUNT(*) FROM drive_items"), {}, [&](Statement& s) { n = s.columnInt64(0); });
        return n;
    };
    return test::runTask(db.run<qint64>(std::move(count)));
}

// For a statement that yields one row with a number in its first column, such as COUNT(*): the
// column is read right after the single step.
qint64 rawCount(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db);
    check(sqlite3_step(statement), db);
    const qint64 count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

// A file with the application's schema, created outside the timing.
QString preparedFile(QTemporaryDir& dir)
{
    // The AppDatabase here is local and gone once the path is returned, so every side starts by
    // opening an existing file with its own connection.
    const QString path = freshPath(dir);
    AppDatabase db(path);
    test::runTask(db.readSyncState(kBenchDrive));
    return path;
}

// Wall time, and CPU time of the whole process (the database worker's thread included),
// which leaves out the waits for the disk's syncs that make wall times swing; of that CPU
// time, the kernel's share (mostly writing the pages each commit changed).
struct Spent {
    // All three are in seconds and become milliseconds only when printed. system is a part of cpu,
    // so the two must not be added.
    double wall = 0;
    double cpu = 0;
    double system = 0;
};

double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double processSystemSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
}

// Starts when constructed, through the member initialisers, and has no restart: create it after
// the set-up that must stay out of the figures. elapsed() only reads, so it can be called more
// than once.
class Stopwatch {
public:
    Spent elapsed() const
    {
        return { std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count(),
            processCpuSeconds() - m_cpu, processSystemSeconds() - m_system };
    }

private:
    std::chrono::steady_clock::time_point m_wall = std::chrono::steady_clock::now();
    double m_cpu = processCpuSeconds();
    double m_system = processSystemSeconds();
};

// Times the page transactions alone: opening the database comes before the stopwatch and counting
// the rows after it.
Spent applyThroughTheSync(QTemporaryDir& dir, const ManualClock& clock)
{
    AppDatabase db(preparedFile(dir));
    test::runTask(db.readSyncState(kBenchDrive)); // the worker's connection, open
    const Stopwatch stopwatch;
    for (const DeltaPage& page : pages()) {
        const DeltaApplyContext context { .driveId = kBenchDrive,
            .now = clock.nowUtc(),
            .currentUserId = QStringLiteral("user"),
            .detectConflicts = true,
            .recordRemoteSnapshots = true };
        // The page is captured by reference, which holds because pages() keeps it for the whole
        // run; the context is local to this iteration and is copied.
        std::function<void(DbConnection&)> commit = [&page, context](DbConnection& c) {
            DeltaPageApplier::applyOn(c, context, page);
            // Written in the same transaction as the page's changes, so a stored cursor never
            // stands for changes that were not committed.
            SyncStatesCompanion row = SyncStatesCompanion::insert({ .driveId = kBenchDrive });
            row.deltaCursor = page.nextCursor;
            row.snapshotComplete = true;
            row.lastSyncAt = context.now;
            row.phase = QStringLiteral("idle");
            c.upsert<SyncStatesTable>(row);
        };
        // Each page is waited for before the next is submitted, so the pages are applied in cursor
        // order.
        test::runTask(db.transaction<void>(std::move(commit)), 600000);
    }
    // Taken before rowCount, whose scan of the table would otherwise be counted as sync time.
    const Spent elapsed = stopwatch.elapsed();
    if (rowCount(db) != kPages * kChangesPerPage)
        throw std::runtime_error("the sync left a wrong row count");
    return elapsed;
}

// The connection the application opens (DbConnection): same flags, same pragmas, the
// journal mode and synchronous level left at their defaults there as here.
sqlite3* openLikeTheApplication(const QString& path)
{
    sqlite3* db = nullptr;
    // SQLITE_OPEN_NOMUTEX drops the connection's own lock, so it must not be used from two threads
    // at once; here a single thread does all the work. The encoded path is a temporary that lasts
    // until the call returns.
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr),
        db);
    // SQLite keeps this setting per connection and ignores it inside a transaction, so it is set
    // right after opening and before the first BEGIN.
    check(sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr), db);
    return db;
}

sqlite3_stmt* prepareRaw(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    // The persistent flag tells SQLite that the statement will be kept and reused many times. The
    // caller owns it and must finalize it before closing the connection.
    check(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr), db);
    return statement;
}

// withSnapshots adds the second row the sync writes per change (remote_snapshots), for
// context: the baseline is the upsert of drive_items alone.
Spent rawUpserts(QTemporaryDir& dir, const ManualClock& clock, bool withSnapshots)
{
    // The file is made and opened before the stopwatch starts, as on the sync side; preparing and
    // finalizing the statements is inside the timing.
    sqlite3* db = openLikeTheApplication(preparedFile(dir));
    const Stopwatch stopwatch;
    // The ids are all different and the file is new, so the rows take the insert path; the
    // conflict clause is there to make the statement a real upsert.
    sqlite3_stmt* upsert = prepareRaw(db,
        "INSERT INTO drive_items (id, drive_id, parent_id, name, kind, size_bytes, mime_type, content_hash, "
        "current_version, created_at, updated_at, remote_seq, sync_status, local_dirty) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) ON CONFLICT(id) DO UPDATE SET "
        "drive_id = excluded.drive_id, parent_id = excluded.parent_id, name = excluded.name, "
        "kind = excluded.kind, size_bytes = excluded.size_bytes, mime_type = excluded.mime_type, "
        "content_hash = excluded.content_hash, current_version = excluded.current_version, "
        "created_at = excluded.created_at, updated_at = excluded.updated_at, "
        "remote_seq = excluded.remote_seq, sync_status = excluded.sync_status, "
        "local_dirty = excluded.local_dirty");
    // Stays null when the second row is not wanted. The loop tests for that, and sqlite3_finalize
    // accepts a null statement.
    sqlite3_stmt* snapshot = withSnapshots
        ? prepareRaw(db,
            "INSERT OR REPLACE INTO remote_snapshots (item_id, remote_etag, remote_seq, remote_parent_id, "
            "remote_name, observed_at) VALUES (?1, '', ?2, ?3, ?4, ?5)")
        : nullptr;
    const qint64 now = clock.nowUtc().toSecsSinceEpoch();
    const QByteArray driveId = kBenchDrive.toUtf8();
    for (const DeltaPage& page : pages()) {
        // IMMEDIATE takes the write lock at once instead of at the first insert. One transaction
        // per page gives 200 commits, as many as the page loop of the sync side makes.
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
        for (const DeltaChangeDto& change : page.changes) {
            // Each payload key read once; the texts' UTF-8 bytes live until the reset.
            const QJsonObject& p = change.payload;
            const QByteArray itemId = change.itemId->toUtf8();
            const QByteArray parentId = p.value(u"parentId").toString().toUtf8();
            const QByteArray name = p.value(u"name").toString().toUtf8();
            const QByteArray mimeType = p.value(u"mimeType").toString().toUtf8();
            const QByteArray contentHash = p.value(u"contentHash").toString().toUtf8();
            bindText(upsert, 1, itemId);
            bindText(upsert, 2, driveId);
            bindText(upsert, 3, parentId);
            bindText(upsert, 4, name);
            bindText(upsert, 5, "file");
            sqlite3_bind_int64(upsert, 6, p.value(u"sizeBytes").toInteger());
            bindText(upsert, 7, mimeType);
            bindText(upsert, 8, contentHash);
            sqlite3_bind_int64(upsert, 9, p.value(u"currentVersion").toInteger());
            sqlite3_bind_int64(upsert, 10, now);
            sqlite3_bind_int64(upsert, 11, now);
            sqlite3_bind_int64(upsert, 12, change.sequenceNumber);
            bindText(upsert, 13, "synced");
            sqlite3_bind_int64(upsert, 14, 0);
            check(sqlite3_step(upsert), db);
            // A statement that was stepped must be reset before it is bound again. Reset keeps the
            // old bindings, so all fourteen parameters are bound anew for each change.
            sqlite3_reset(upsert);
            if (snapshot) {
                // Uses the same byte arrays as the upsert, so the texts are converted once for
                // both rows.
                bindText(snapshot, 1, itemId);
                sqlite3_bind_int64(snapshot, 2, change.sequenceNumber);
                bindText(snapshot, 3, parentId);
                bindText(snapshot, 4, name);
                sqlite3_bind_int64(snapshot, 5, now);
                check(sqlite3_step(snapshot), db);
                sqlite3_reset(snapshot);
            }
        }
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    // Both statements must be finalized before sqlite3_close, which refuses to close a connection
    // that still has some.
    sqlite3_finalize(upsert);
    sqlite3_finalize(snapshot);
    const Spent elapsed = stopwatch.elapsed();
    // The snapshot table is counted only when this side filled it; otherwise the && stops before
    // the second query.
    if (rawCount(db, "SELECT COUNT(*) FROM drive_items") != kPages * kChangesPerPage
        || (withSnapshots && rawCount(db, "SELECT COUNT(*) FROM remote_snapshots") != kPages * kChangesPerPage))
        throw std::runtime_error("the upserts left a wrong row count");
    sqlite3_close(db);
    return elapsed;
}

// The values index kSideNames and roundTimes, so a new side goes before SideCount and needs its
// name at the same position.
enum Side { Sync, Upserts, UpsertsWithSnapshots, SideCount };

constexpr std::array<const char*, SideCount> kSideNames { "sync", "upserts", "both-rows" };

// One entry per side and round. When every side runs, entry i of each vector comes from the same
// round, which printRatio relies on.
std::array<std::vector<Spent>, SideCount> roundTimes;
// Set by --only: that side runs alone.
std::optional<Side> onlySide;

void BM_DeltaApplyAgainstUpserts(benchmark::State& state)
{
    QTemporaryDir dir;
    const ManualClock clock;
    // Builds the input now; otherwise the first side of the first round would be charged for it.
    pages();
    const auto run = [&](int side) {
        switch (side) {
        case Sync:
            return applyThroughTheSync(dir, clock);
        case Upserts:
            return rawUpserts(dir, clock, false);
        default:
            return rawUpserts(dir, clock, true);
        }
    };
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < SideCount; ++i) {
            // Round 0 runs sides 0, 1, 2; round 1 runs 1, 2, 0; round 2 runs 2, 0, 1; round 3 is
            // as round 0. Over nine rounds each side goes first three times.
            const int side = (round + i) % SideCount;
            if (!onlySide || *onlySide == side)
                roundTimes[side].push_back(run(side));
        }
        ++round;
    }
}

// Takes a copy because it sorts. The values must not be empty. An odd count gives the middle one,
// an even count the mean of the middle two: 1, 2, 4, 9 gives 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The member pointer picks the figure, so one function serves wall, CPU and system time.
std::vector<double> timesOf(Side side, double Spent::*which)
{
    std::vector<double> result;
    for (const Spent& spent : roundTimes[side])
        result.push_back(spent.*which);
    return result;
}

// Divides round by round and then takes the median, so a slow spell of the machine weighs on both
// halves of a ratio. This can differ from the quotient of the medians printSides shows. Needs at
// least one round, and as many entries for the other side as for the sync.
void printRatio(const char* label, Side over, double Spent::*which)
{
    std::vector<double> each;
    for (std::size_t i = 0; i < roundTimes[Sync].size(); ++i)
        each.push_back(roundTimes[Sync][i].*which / (roundTimes[over][i].*which));
    const auto [low, high] = std::minmax_element(each.begin(), each.end());
    std::printf("%s: %.2f (rounds %.2f-%.2f)\n", label, median(each), *low, *high);
}

void printOnlySide(Side side)
{
    std::printf("median %s side: wall %.0f ms, CPU %.0f ms (system %.0f ms)\n", kSideNames[side],
        median(timesOf(side, &Spent::wall)) * 1e3, median(timesOf(side, &Spent::cpu)) * 1e3,
        median(timesOf(side, &Spent::system)) * 1e3);
}

void printSides(const char* label, double Spent::*which)
{
    std::printf("median %s per side: sync %.0f ms, upserts %.0f ms, upserts with the snapshot row %.0f ms\n", label,
        median(timesOf(Sync, which)) * 1e3, median(timesOf(Upserts, which)) * 1e3,
        median(timesOf(UpsertsWithSnapshots, which)) * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Removes the options the benchmark library knows from argv, leaving --rounds and --only for
    // the loop below.
    benchmark::Initialize(&argc, argv);
    int rounds = 9;
    for (int i = 1; i < argc; ++i) {
        // 9 is the length of "--rounds=", so atoi reads what follows it. Text that is not a number
        // gives 0, which is raised to 1 round.
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        // 7 is the length of "--only=". The rest must equal a side's name in full; if none
        // matches, onlySide stays empty and all sides run.
        for (int side = 0; side < SideCount; ++side) {
            if (std::strncmp(argv[i], "--only=", 7) == 0
                && std::strcmp(argv[i] + 7, kSideNames[side]) == 0)
                onlySide = Side(side);
        }
    }
    // Registered here rather than by macro because the number of rounds is known only after the
    // arguments are read. A fixed iteration count makes one iteration one round.
    benchmark::RegisterBenchmark("BM_DeltaApplyAgainstUpserts", BM_DeltaApplyAgainstUpserts)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(rounds);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With a single side there is nothing to divide by, so its own medians are printed and the
    // ratios are left out.
    if (onlySide) {
        if (!roundTimes[*onlySide].empty())
            printOnlySide(*onlySide);
        return 0;
    }
    // Empty when the benchmark did not run, for example when a filter excluded it; the medians
    // below need at least one round.
    if (roundTimes[Sync].empty())
        return 0;
    std::printf("\n%zu rounds of %d delta pages of %d changes\n", roundTimes[Sync].size(), kPages, kChangesPerPage);
    printSides("wall time", &Spent::wall);
    printSides("CPU time", &Spent::cpu);
    printSides("system CPU time", &Spent::system);
    // The goal is only part of the printed label: the exit code is 0 whatever the ratio.
    printRatio("Ratio sync / prepared upserts of drive_items, wall (goal <= 1.5)", Upserts, &Spent::wall);
    printRatio("Ratio sync / prepared upserts of drive_items, CPU", Upserts, &Spent::cpu);
    printRatio("Ratio sync / prepared upserts of both rows, wall (context)", UpsertsWithSnapshots, &Spent::wall);
    printRatio("Ratio sync / prepared upserts of both rows, CPU (context)", UpsertsWithSnapshots, &Spent::cpu);
    return 0;
}
