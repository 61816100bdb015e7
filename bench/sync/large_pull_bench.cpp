// The first pull of a large drive: 100,000 items in one flat folder, or in a deep tree,
// materialized by the real engine from the loopback fake service, against a program
// that writes the same files and rows the cheapest way. Every side is a process of its
// own, started on the same cores in turn (the order turns each round), on a fresh
// folder and database; the driver takes each side's own time for its work and its peak
// resident memory, and prints medians and ranges, and the per-round ratios.
//
//   bench_large_pull [--shape=flat|deep|both] [--items=100000] [--rounds=3]
//                    [--cores=6,7] [--service-cores=5] [--threads=16] [--keep-service-log]
//                    [--plain-http] [--sides=pull,durable,plain,curl]
//
// The service runs as a process of its own on other cores: it stands for the remote
// service, whose work is no part of the pull. It speaks HTTPS with the fake's certificate,
// as the real service does (a handshake is part of what a connection costs); --plain-http
// serves plain HTTP as the earlier rows did. Sides:
//   pull     the engine as the application composes it (the fixture of the mirror's
//            tests), from its start on the drive to the end of the pull with its journal
//            written;
//   durable  the baseline: the same files, each flushed to the disk before it counts as
//            written (what the mirror must do, or a power cut would leave short files
//            the journal takes for edits), written and flushed by --threads threads at
//            once so the file system folds their flushes into few commits, each folder
//            flushed once at the end; the same drive_items and journal rows in one
//            transaction of prepared statements, beside them on another thread;
//   plain    the same without any flush of the files, on one thread (context: what the
//            11,000-item row's baseline does, a write per file);
//   curl     the same requests the first pull made (listings and contents, in its
//            order), sent by the curl program one at a time on the connection it keeps,
//            each answer written to a file of its own without a flush: the network's
//            share of the pull, the service's work included. No database, no mapping.
#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/local_drive_repository_impl.h"
#include "data_engine/local_mirror_journal_store.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "features/sync/application/real_local_sync_engine.h"
#include "features/sync/data/mapping_store.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "sync/fake_mirror_tree.h"
#include "sync/mirror_fixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <functional>
#include <map>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace korvane;
using namespace korvane::test;

namespace {

constexpr int kFileSize = 4096;
const QString kDrive = QStringLiteral("d1");
const QString kRoot = QStringLiteral("root");

// One item of the drive's tree, in the order the walk meets it (a folder before what it
// holds). `path` is relative to the sync folder.
struct TreeItem {
    QString id;
    QString parentId;
    QString name;
    QString path;
    bool folder = false;
};

// flat: one folder holding every file. deep: per 10,000 items asked, a top folder with
// 10 folders below it, 10 below each of those and 10 below each again (1,111 folders),
// the last 1,000 holding 9 files each: 10,111 items a top folder, paths five deep.
std::vector<TreeItem> treeOf(const QString& shape, int items)
{
    std::vector<TreeItem> tree;
    if (shape == QLatin1String("flat")) {
        tree.push_back({ QStringLiteral("flat"), kRoot, QStringLiteral("Dossier plat"), QStringLiteral("Dossier plat"), true });
        for (int i = 0; i < items; ++i) {
            const QString name = QStringLiteral("fichier %1.bin").arg(i, 6, 10, QLatin1Char('0'));
            tree.push_back({ QStringLiteral("i%1").arg(i), QStringLiteral("flat"), name,
                QStringLiteral("Dossier plat/") + name, false });
        }
        return tree;
    }
    const int tops = std::max(1, (items + 5000) / 10000);
    std::function<void(const QString&, const QString&, int)> below = [&](const QString& id, const QString& path, int depth) {
        if (depth == 4) {
            for (int f = 0; f < 9; ++f) {
                const QString name = QStringLiteral("fichier %1.bin").arg(f);
                tree.push_back({ id + QLatin1Char('-') + QString::number(f), id, name, path + QLatin1Char('/') + name, false });
            }
            return;
        }
        for (int d = 0; d < 10; ++d) {
            const QString childId = id + QLatin1Char('.') + QString::number(d);
            const QString name = QStringLiteral("Niveau %1 dossier %2").arg(depth + 1).arg(d);
            const QString childPath = path + QLatin1Char('/') + name;
            tree.push_back({ childId, id, name, childPath, true });
            below(childId, childPath, depth + 1);
        }
    };
    for (int t = 0; t < tops; ++t) {
        const QString id = QStringLiteral("t%1").arg(t);
        const QString name = QStringLiteral("Projet %1").arg(t);
        tree.push_back({ id, kRoot, name, name, true });
        below(id, name, 1);
    }
    return tree;
}

double monotonicSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// ---- The service's process -------------------------------------------------------

// Every request's target, in the order received, for the curl side: written to the file
// named on the service's standard input ("dump <file>"), once the first pull is done.
// Its certificate, made for this process, goes to `certificateOut` for the clients to trust.
int serve(const QString& shape, int items, bool keepLog, bool tls, const QString& certificateOut)
{
    FakeService service(tls ? FakeService::Tls : FakeService::Plain);
    std::vector<QByteArray> targets;
    bool recording = true;
    service.setBodiesLogged(false);
    FakeMirrorTree tree(service, kDrive, kRoot);
    const QByteArray content(kFileSize, 'x');
    for (const TreeItem& item : treeOf(shape, items)) {
        if (item.folder)
            tree.addFolder(item.id, item.parentId, item.name);
        else
            tree.addFile(item.id, item.parentId, item.name, content);
    }
    if (!service.start())
        return 1;
    if (tls) {
        QFile pem(certificateOut);
        if (!pem.open(QIODevice::WriteOnly) || pem.write(FakeService::certificate().toPem()) <= 0)
            return 1;
    }
    QObject::connect(&service, &FakeService::requestReceived, &service, [&](const RecordedRequest& request) {
        if (recording)
            targets.push_back(request.method + ' ' + request.rawPath
                + (request.rawQuery.isEmpty() ? QByteArray() : '?' + request.rawQuery));
    });
    // The log of requests would grow by one entry per request for the whole run.
    QTimer forget;
    if (!keepLog) {
        QObject::connect(&forget, &QTimer::timeout, &service, [&service] { service.clearLog(); });
        forget.start(1000);
    }
    std::printf("%d\n", service.baseUrl().port());
    std::fflush(stdout);
    // Ends when the driver closes the pipe.
    QSocketNotifier* closed = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
    QByteArray line;
    QObject::connect(closed, &QSocketNotifier::activated, qApp, [&] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) {
            QCoreApplication::quit();
            return;
        }
        if (byte != '\n') {
            line += byte;
            return;
        }
        if (line.startsWith("dump ")) {
            recording = false;
            const QString path = QString::fromUtf8(line.mid(5));
            QFile file(path + QStringLiteral(".part"));
            if (file.open(QIODevice::WriteOnly)) {
                for (const QByteArray& target : targets)
                    file.write(target + '\n');
                file.close();
                QFile::rename(file.fileName(), path);
            }
        }
        line.clear();
    });
    return QCoreApplication::exec();
}

// ---- The pull ------------------------------------------------------------------------

// The mirror's test fixture, against a service of another process.
struct PullSide : FolderPlatformFakes {
    explicit PullSide(const QString& rootDir)
        : FolderPlatformFakes(rootDir)
        , database(QDir(rootDir).filePath(QStringLiteral("korvane.db")))
    {
        paths.setUserProfileDir(QDir(rootDir).filePath(QStringLiteral("home")));
    }

    void start(const QUrl& baseUrl, const QString& certificatePath)
    {
        HttpClientOptions options;
        options.baseUrl = baseUrl;
        if (baseUrl.scheme() == QLatin1String("https")) {
            QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
            trusting.addCaCertificates(certificatePath, QSsl::Pem);
            options.sslConfiguration = trusting;
        }
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<FilesRemoteDatasource>(*client, clock);
        files = std::make_unique<FilesRepositoryImpl>(*remote, clock, &database);
        cache = std::make_unique<LocalDriveRepositoryImpl>(database, *files, clock);
        journal = std::make_unique<LocalMirrorJournalStore>(database, clock, PathRules::native());
        folders = makeAccountFolders();
        const QString mappingDir = paths.applicationSupportDir();
        RealLocalSyncEngine::MappingStoreFactory stores = [mappingDir](const QString& driveId) {
            return std::make_unique<MappingStore>(mappingDir, driveId);
        };
        engine = std::make_unique<RealLocalSyncEngine>(RealLocalSyncEngine::Dependencies {
            .folders = *folders,
            .activeDrive = activeDrive,
            .remote = *remote,
            .journal = *journal,
            .cache = *cache,
            .mappingStores = std::move(stores),
            .rules = PathRules::native(),
            .clock = clock,
            .uploads = &uploads,
            .watchers = silentWatchers(),
            .holdDirectory = mappingDir,
        });
    }

    ManualClock clock { QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC) };
    AppDatabase database;
    TestActiveDrive activeDrive;
    RecordingUploadQueue uploads;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<FilesRemoteDatasource> remote;
    std::unique_ptr<FilesRepositoryImpl> files;
    std::unique_ptr<LocalDriveRepositoryImpl> cache;
    std::unique_ptr<LocalMirrorJournalStore> journal;
    std::unique_ptr<LocalFolderService> folders;
    std::unique_ptr<RealLocalSyncEngine> engine;
};

// Files and folders below the folder, counted.
std::pair<int, int> countBelow(const QString& root)
{
    static int files = 0;
    static int folders = 0;
    files = 0;
    folders = 0;
    nftw(
        QFile::encodeName(root).constData(),
        [](const char*, const struct stat*, int type, struct FTW*) {
            if (type == FTW_F)
                ++files;
            else if (type == FTW_D)
                ++folders;
            return 0;
        },
        64, FTW_PHYS);
    return { files, folders - 1 };
}

int pull(const QUrl& baseUrl, const QString& shape, int items, const QString& dir, const QString& certificatePath)
{
    PullSide side(dir);
    side.start(baseUrl, certificatePath);
    // The database exists before the pull, as the application's does.
    runTask(side.database.readSyncState(kDrive));
    runTask(side.engine->start());
    const double started = monotonicSeconds();
    int ends = 0;
    QObject::connect(side.engine.get(), &RealLocalSyncEngine::statusChanged, side.engine.get(),
        [&ends](LocalSyncStatus status) {
            ends += status == LocalSyncStatus::synced || status == LocalSyncStatus::error ? 1 : 0;
        });
    side.activeDrive.load(kDrive, kRoot);
    const bool pulled = waitUntil([&] { return ends >= 1; }, 3'600'000)
        && waitUntil([&] { return side.engine->journalQueue().isIdle(); }, 3'600'000);
    const double seconds = monotonicSeconds() - started;
    const double stopStarted = monotonicSeconds();
    runTask(side.engine->stop());
    const double stopSeconds = monotonicSeconds() - stopStarted;
    const std::vector<TreeItem> tree = treeOf(shape, items);
    const int expectedFolders = int(std::count_if(tree.begin(), tree.end(), [](const TreeItem& i) { return i.folder; }));
    const auto [files, folders] = countBelow(side.folders->currentPath());
    if (!pulled || files != int(tree.size()) - expectedFolders || folders != expectedFolders) {
        std::fprintf(stderr, "pull incomplete: %d files, %d folders\n", files, folders);
        return 1;
    }
    std::printf("%.6f %.6f %zu\n", seconds, stopSeconds, tree.size());
    return 0;
}

// ---- The baselines ---------------------------------------------------------------------

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The rows the pull leaves: one drive_items row per item and one journal row per path,
// with the values the pull gives them, in one transaction of prepared statements.
void writeRows(const QString& databasePath, const QString& syncRoot, const std::vector<TreeItem>& tree,
    const std::vector<std::pair<qint64, qint64>>& written)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
              nullptr),
        db);
    check(sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* item = nullptr;
    check(sqlite3_prepare_v3(db,
              "INSERT INTO drive_items (id, drive_id, parent_id, name, kind, size_bytes, content_hash, "
              "current_version, created_at, updated_at, sync_status) VALUES (?,?,?,?,?,?,?,?,?,?,'synced') "
              "ON CONFLICT(id) DO UPDATE SET drive_id=excluded.drive_id, parent_id=excluded.parent_id, "
              "name=excluded.name, kind=excluded.kind, size_bytes=excluded.size_bytes, "
              "content_hash=excluded.content_hash, current_version=excluded.current_version, "
              "created_at=excluded.created_at, updated_at=excluded.updated_at",
              -1, SQLITE_PREPARE_PERSISTENT, &item, nullptr),
        db);
    sqlite3_stmt* journal = nullptr;
    check(sqlite3_prepare_v3(db,
              "INSERT INTO local_mirror_journal (drive_id, local_path, item_id, item_type, local_size, "
              "local_mtime_ms, server_content_hash, baseline_verified, last_sync_at) VALUES (?,?,?,?,?,?,?,1,?) "
              "ON CONFLICT(drive_id, local_path) DO UPDATE SET item_id=excluded.item_id, "
              "item_type=excluded.item_type, local_size=excluded.local_size, "
              "local_mtime_ms=excluded.local_mtime_ms, server_content_hash=excluded.server_content_hash, "
              "baseline_verified=1, last_sync_at=excluded.last_sync_at",
              -1, SQLITE_PREPARE_PERSISTENT, &journal, nullptr),
        db);
    const QByteArray drive = kDrive.toUtf8();
    const QByteArray hash
        = QCryptographicHash::hash(QByteArray(kFileSize, 'x'), QCryptographicHash::Sha256).toHex();
    const QByteArray root = QFile::encodeName(syncRoot) + '/';
    const qint64 created = 1'704'067'200;
    const qint64 updated = 1'704'153'600;
    const qint64 now = 1'800'000'000;
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const TreeItem& entry = tree[i];
        const QByteArray id = entry.id.toUtf8();
        const QByteArray parent = entry.parentId.toUtf8();
        const QByteArray name = entry.name.toUtf8();
        const QByteArray path = root + entry.path.toUtf8();
        sqlite3_bind_text(item, 1, id.constData(), int(id.size()), SQLITE_STATIC);
        sqlite3_bind_text(item, 2, drive.constData(), int(drive.size()), SQLITE_STATIC);
        sqlite3_bind_text(item, 3, parent.constData(), int(parent.size()), SQLITE_STATIC);
        sqlite3_bind_text(item, 4, name.constData(), int(name.size()), SQLITE_STATIC);
        sqlite3_bind_text(item, 5, entry.folder ? "folder" : "file", -1, SQLITE_STATIC);
        sqlite3_bind_int64(item, 6, entry.folder ? 0 : kFileSize);
        if (entry.folder)
            sqlite3_bind_null(item, 7);
        else
            sqlite3_bind_text(item, 7, hash.constData(), int(hash.size()), SQLITE_STATIC);
        sqlite3_bind_int64(item, 8, 1);
        sqlite3_bind_int64(item, 9, created);
        sqlite3_bind_int64(item, 10, updated);
        check(sqlite3_step(item), db);
        sqlite3_reset(item);
        sqlite3_bind_text(journal, 1, drive.constData(), int(drive.size()), SQLITE_STATIC);
        sqlite3_bind_text(journal, 2, path.constData(), int(path.size()), SQLITE_STATIC);
        sqlite3_bind_text(journal, 3, id.constData(), int(id.size()), SQLITE_STATIC);
        sqlite3_bind_text(journal, 4, entry.folder ? "folder" : "file", -1, SQLITE_STATIC);
        sqlite3_bind_int64(journal, 5, entry.folder ? 0 : written[i].first);
        sqlite3_bind_int64(journal, 6, written[i].second);
        if (entry.folder)
            sqlite3_bind_null(journal, 7);
        else
            sqlite3_bind_text(journal, 7, hash.constData(), int(hash.size()), SQLITE_STATIC);
        sqlite3_bind_int64(journal, 8, now);
        check(sqlite3_step(journal), db);
        sqlite3_reset(journal);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_finalize(item);
    sqlite3_finalize(journal);
    sqlite3_close(db);
}

bool writeFile(const char* path, const char* bytes, bool flush)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, bytes, kFileSize) == kFileSize;
    if (flush)
        ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

void flushFolder(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int baseline(const QString& shape, int items, const QString& dir, bool durable, int threads)
{
    const std::vector<TreeItem> tree = treeOf(shape, items);
    const QString syncRoot = QDir(dir).filePath(QStringLiteral("Korvane"));
    const QString databasePath = QDir(dir).filePath(QStringLiteral("korvane.db"));
    QDir().mkpath(syncRoot);
    {
        // The schema, made before the clock starts, as the pull's database is.
        AppDatabase schema(databasePath);
        runTask(schema.readSyncState(kDrive));
    }
    std::vector<QByteArray> paths;
    paths.reserve(tree.size());
    for (const TreeItem& item : tree)
        paths.push_back(QFile::encodeName(QDir(syncRoot).filePath(item.path)));
    const QByteArray content(kFileSize, 'x');
    std::vector<std::pair<qint64, qint64>> written(tree.size());
    std::atomic<bool> failed = false;

    const double started = monotonicSeconds();
    for (std::size_t i = 0; i < tree.size(); ++i) {
        if (tree[i].folder && ::mkdir(paths[i].constData(), 0755) != 0)
            failed = true;
    }
    std::atomic<std::size_t> next = 0;
    const auto writeSome = [&] {
        for (std::size_t i = next++; i < tree.size(); i = next++) {
            if (tree[i].folder)
                continue;
            if (!writeFile(paths[i].constData(), content.constData(), durable))
                failed = true;
        }
    };
    std::vector<std::thread> writers;
    for (int t = 1; t < (durable ? threads : 1); ++t)
        writers.emplace_back(writeSome);
    writeSome();
    for (std::thread& writer : writers)
        writer.join();
    if (durable) {
        // Each folder's entries, flushed once all its files are in.
        std::atomic<std::size_t> nextFolder = 0;
        const auto flushSome = [&] {
            for (std::size_t i = nextFolder++; i < tree.size(); i = nextFolder++) {
                if (tree[i].folder)
                    flushFolder(paths[i].constData());
            }
        };
        std::vector<std::thread> flushers;
        for (int t = 1; t < threads; ++t)
            flushers.emplace_back(flushSome);
        flushSome();
        flushFolder(QFile::encodeName(syncRoot).constData());
        for (std::thread& flusher : flushers)
            flusher.join();
    }
    // The journal keeps each file's size and time as written, read back as the pull does.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        struct stat info {};
        if (::stat(paths[i].constData(), &info) == 0)
            written[i] = { info.st_size, qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000 };
    }
    writeRows(databasePath, syncRoot, tree, written);
    const double seconds = monotonicSeconds() - started;
    if (failed)
        return 1;
    std::printf("%.6f 0 %zu\n", seconds, tree.size());
    return 0;
}

// The requests of the list (method, space, target), by curl, one at a time on the
// connection it keeps, each answer to a file of its own in the folder.
int curlSide(const QUrl& baseUrl, const QString& listPath, const QString& dir, const QString& certificatePath)
{
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly))
        return 1;
    const QString configPath = QDir(dir).filePath(QStringLiteral("requests.curl"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    const QByteArray origin = baseUrl.toEncoded(QUrl::StripTrailingSlash);
    QDir().mkpath(QDir(dir).filePath(QStringLiteral("out")));
    int count = 0;
    while (!list.atEnd()) {
        const QByteArray line = list.readLine().trimmed();
        const qsizetype space = line.indexOf(' ');
        if (space <= 0 || line.left(space) != "GET")
            continue; // the pull only reads
        config.write("url = \"" + origin + line.mid(space + 1) + "\"\n");
        config.write("output = \"" + QFile::encodeName(QDir(dir).filePath(QStringLiteral("out/%1").arg(count))) + "\"\n");
        ++count;
    }
    config.close();
    const QByteArray cacert = QFile::encodeName(certificatePath);
    const QByteArray configName = QFile::encodeName(configPath);
    const double started = monotonicSeconds();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("curl", "curl", "--silent", "--show-error", "--fail", "--http1.1", "--cacert", cacert.constData(),
            "--config", configName.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double seconds = monotonicSeconds() - started;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "curl failed\n");
        return 1;
    }
    std::printf("%.6f 0 %d\n", seconds, count);
    return 0;
}

// ---- The driver ------------------------------------------------------------------------

struct SideRun {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

cpu_set_t coresOf(const QString& list)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.split(QLatin1Char('-'));
        for (int c = range.first().toInt(); c <= range.last().toInt(); ++c)
            CPU_SET(c, &set);
    }
    return set;
}

// Runs this program with the arguments on the cores; its first line of output is read
// through a pipe. With `keepRunning`, returns once that line is read, with the child's
// pid and the pipe to its standard input, which ends it when closed.
struct Child {
    pid_t pid = -1;
    int input = -1;
    QByteArray firstLine;
};

Child spawn(const QStringList& arguments, const QString& cores, bool keepRunning)
{
    int out[2];
    int in[2];
    if (::pipe(out) != 0 || ::pipe(in) != 0)
        std::exit(1);
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(QCoreApplication::applicationFilePath()));
    for (const QString& argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& each : storage)
        argv.push_back(each.data());
    argv.push_back(nullptr);
    const cpu_set_t set = coresOf(cores);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(in[0], STDIN_FILENO);
        ::close(out[0]);
        ::close(in[1]);
        sched_setaffinity(0, sizeof set, &set);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(in[0]);
    Child child { pid, in[1], {} };
    char byte = 0;
    while (::read(out[0], &byte, 1) == 1 && byte != '\n')
        child.firstLine += byte;
    ::close(out[0]);
    if (!keepRunning)
        ::close(child.input);
    return child;
}

SideRun runSide(const QStringList& arguments, const QString& cores)
{
    const Child child = spawn(arguments, cores, false);
    int status = 0;
    rusage usage {};
    ::wait4(child.pid, &status, 0, &usage);
    SideRun run;
    const QList<QByteArray> fields = child.firstLine.split(' ');
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && fields.size() == 3;
    run.seconds = fields.first().toDouble();
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    return run;
}

void removeTree(const QString& path)
{
    nftw(
        QFile::encodeName(path).constData(),
        [](const char* entry, const struct stat*, int, struct FTW*) { return ::remove(entry); }, 64,
        FTW_DEPTH | FTW_PHYS);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printSpread(const char* label, const std::vector<double>& values, const char* unit)
{
    std::printf("  %-28s median %9.3f %s (%.3f-%.3f)\n", label, median(values), unit,
        *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QString();
}

int drive(const QString& shapes, int items, int rounds, const QString& cores, const QString& serviceCores,
    int threads, bool keepLog, bool tls, const QStringList& sides)
{
    const QString scratch = QDir::temp().filePath(QStringLiteral("korvane-large-pull-%1").arg(::getpid()));
    for (const QString& shape : shapes.split(QLatin1Char(','))) {
        QStringList serveArgs { QStringLiteral("--serve"), shape, QString::number(items) };
        if (keepLog)
            serveArgs << QStringLiteral("--keep-service-log");
        const QString certificatePath = scratch + QStringLiteral("/service.pem");
        QDir().mkpath(scratch);
        if (tls)
            serveArgs << QStringLiteral("--tls") << QStringLiteral("--certificate-out=") + certificatePath;
        const Child service = spawn(serveArgs, serviceCores, true);
        const QString url = (tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:"))
            + QString::fromLatin1(service.firstLine);
        const QString requestList = scratch + QLatin1Char('/') + shape + QStringLiteral("-requests.txt");
        bool listed = false;
        std::printf("%s, %d items asked, %d rounds, sides on cores %s, service on %s (load %s)\n", qPrintable(shape),
            items, rounds, qPrintable(cores), qPrintable(serviceCores), qPrintable(loadAverage()));
        std::fflush(stdout);
        std::map<QString, std::vector<SideRun>> runs;
        std::vector<double> toDurable;
        std::vector<double> toPlain;
        std::vector<double> toCurl;
        for (int round = 0; round < rounds; ++round) {
            std::map<QString, SideRun> thisRound;
            for (int k = 0; k < int(sides.size()); ++k) {
                // The first round starts with the pull, whose requests the curl side makes.
                const QString side = sides[(k + round) % sides.size()];
                if (side == QLatin1String("curl") && !listed)
                    continue;
                // Kept to the end of the shape: the file system passes over the inodes of
                // files deleted in the last minutes when it makes new ones, which would
                // charge one side for the removal of the other's files.
                const QString dir = scratch + QLatin1Char('/') + shape + QLatin1Char('/') + side + QString::number(round);
                QDir().mkpath(dir);
                QStringList args;
                if (side == QLatin1String("pull"))
                    args << QStringLiteral("--pull") << url << shape << QString::number(items) << dir << certificatePath;
                else if (side == QLatin1String("curl"))
                    args << QStringLiteral("--curl") << url << requestList << dir << certificatePath;
                else
                    args << QStringLiteral("--baseline") << shape << QString::number(items) << dir
                         << (side == QLatin1String("durable") ? QStringLiteral("durable") : QStringLiteral("plain"))
                         << QString::number(threads);
                ::sync();
                const SideRun run = runSide(args, cores);
                if (!run.ok) {
                    std::printf("  round %d: %s failed\n", round + 1, qPrintable(side));
                    continue;
                }
                thisRound[side] = run;
                runs[side].push_back(run);
                if (side == QLatin1String("pull") && !listed) {
                    const QByteArray command = "dump " + QFile::encodeName(requestList) + '\n';
                    if (::write(service.input, command.constData(), size_t(command.size())) == command.size()) {
                        for (int wait = 0; wait < 6000 && !QFile::exists(requestList); ++wait)
                            ::usleep(10'000);
                    }
                    listed = QFile::exists(requestList);
                }
                std::printf("  round %d %-8s %8.3f s, CPU %8.3f s, peak %7.1f MiB (load %s)\n", round + 1,
                    qPrintable(side), run.seconds, run.cpuSeconds, run.peakMiB, qPrintable(loadAverage()));
                std::fflush(stdout);
            }
            if (thisRound.count(QStringLiteral("pull")) && thisRound.count(QStringLiteral("durable"))
                && thisRound.count(QStringLiteral("plain"))) {
                toDurable.push_back(thisRound["pull"].seconds / thisRound["durable"].seconds);
                toPlain.push_back(thisRound["pull"].seconds / thisRound["plain"].seconds);
            }
            if (thisRound.count(QStringLiteral("pull")) && thisRound.count(QStringLiteral("curl")))
                toCurl.push_back(thisRound["pull"].seconds / thisRound["curl"].seconds);
        }
        ::close(service.input);
        ::waitpid(service.pid, nullptr, 0);
        removeTree(scratch + QLatin1Char('/') + shape);
        std::printf("%s:\n", qPrintable(shape));
        for (const QString& side : sides) {
            if (runs[side].empty())
                continue;
            std::vector<double> seconds;
            std::vector<double> cpu;
            std::vector<double> peak;
            for (const SideRun& run : runs[side]) {
                seconds.push_back(run.seconds);
                cpu.push_back(run.cpuSeconds);
                peak.push_back(run.peakMiB);
            }
            std::printf(" %s\n", qPrintable(side));
            printSpread("time", seconds, "s");
            printSpread("CPU (whole process)", cpu, "s");
            printSpread("peak resident", peak, "MiB");
        }
        if (!toDurable.empty()) {
            printSpread("pull / durable (goal <= 1.5)", toDurable, "");
            printSpread("pull / plain (context)", toPlain, "");
        }
        if (!toCurl.empty())
            printSpread("pull / curl (goal <= 1.5)", toCurl, "");
        std::fflush(stdout);
    }
    QDir(scratch).removeRecursively();
    return 0;
}

QString option(const QStringList& arguments, const QString& name, const QString& fallback)
{
    for (const QString& argument : arguments) {
        if (argument.startsWith(name + QLatin1Char('=')))
            return argument.mid(name.size() + 1);
    }
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--serve"))
        return serve(arguments.value(1), arguments.value(2).toInt(), arguments.contains(QStringLiteral("--keep-service-log")),
            arguments.contains(QStringLiteral("--tls")), option(arguments, QStringLiteral("--certificate-out"), QString()));
    if (arguments.value(0) == QLatin1String("--curl"))
        return curlSide(QUrl(arguments.value(1)), arguments.value(2), arguments.value(3), arguments.value(4));
    if (arguments.value(0) == QLatin1String("--pull"))
        return pull(QUrl(arguments.value(1)), arguments.value(2), arguments.value(3).toInt(), arguments.value(4),
            arguments.value(5));
    if (arguments.value(0) == QLatin1String("--baseline"))
        return baseline(arguments.value(1), arguments.value(2).toInt(), arguments.value(3),
            arguments.value(4) == QLatin1String("durable"), arguments.value(5).toInt());
    QString shapes = option(arguments, QStringLiteral("--shape"), QStringLiteral("both"));
    if (shapes == QLatin1String("both"))
        shapes = QStringLiteral("flat,deep");
    return drive(shapes, option(arguments, QStringLiteral("--items"), QStringLiteral("100000")).toInt(),
        option(arguments, QStringLiteral("--rounds"), QStringLiteral("3")).toInt(),
        option(arguments, QStringLiteral("--cores"), QStringLiteral("6,7")),
        option(arguments, QStringLiteral("--service-cores"), QStringLiteral("5")),
        option(arguments, QStringLiteral("--threads"), QStringLiteral("16")).toInt(),
        arguments.contains(QStringLiteral("--keep-service-log")), !arguments.contains(QStringLiteral("--plain-http")),
        option(arguments, QStringLiteral("--sides"), QStringLiteral("pull,durable,plain,curl")).split(QLatin1Char(',')));
}
