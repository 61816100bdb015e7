// Many small files sent to the loopback HTTPS fake service, which takes a few
// milliseconds to answer each request as a real service does: the upload queue (its
// rows in a database file, the transports, the limits and capabilities services, every
// completion announced) against curl sending the same files to the same server with the
// same number of transfers side by side (`curl --parallel --parallel-max N`, one PUT per
// file, the same route the queue's single requests take). Both sides alternate in each
// round, the first one turning; the clock runs for the queue from its first enqueue to
// its last completion, for curl from its start to its exit.
//
//   bench_many_uploads [--files=2000] [--in-flight=1] [--latency=5] [--rounds=3]
//                      [--only=queue|curl] [--outbox] [--keep-both]
//
// With --keep-both the files are queued with the conflict mode "rename", as the mirror
// queues its new files and "Conserver les deux" its copies: such a task stores its run
// in its row, and waits for it, as it starts.
//
// With --outbox the queue's side is the outbox instead: one content update per file of a
// mirrored item, drained by the outbox push (the curl side sends the same bytes to the
// items' content route).
#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "data_engine/sync_journal_store.h"
#include "data_engine/upload_task_store.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/files/data/files_repository_impl.h"
#include "features/sync/application/outbox_push_service.h"
#include "features/upload/application/folder_upload_service.h"
#include "features/upload/application/upload_queue_cubit.h"
#include "features/upload/data/block_upload_datasource.h"
#include "features/upload/data/block_upload_strategy.h"
#include "features/upload/data/file_limits_service.h"
#include "features/upload/data/upload_remote_datasource.h"
#include "features/upload/data/upload_repository_impl.h"
#include "services/capabilities/capabilities_service.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/fake_upload_server.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <sys/resource.h>
#include <vector>

using namespace korvane;

namespace {

struct Options {
    int files = 2000;
    // The queue and the outbox send one file at a time; curl does the same unless told.
    int inFlight = 1;
    int latencyMs = 5;
    int rounds = 3;
    QString only;
    bool outbox = false;
    bool keepBoth = false;
};

const QString kDrive = QStringLiteral("d1");
const QString kParent = QStringLiteral("p1");

// The fake service on a thread of its own, as a real server would be: it answers the
// queue and curl alike, each request after the latency. Counts what it stored.
class ServiceThread : public QThread {
public:
    explicit ServiceThread(int latencyMs)
        : m_latencyMs(latencyMs)
    {
    }
    quint16 port() const { return m_port.load(); }
    int stored() const { return m_stored.load(); }

protected:
    void run() override
    {
        test::FakeService service(test::FakeService::Tls);
        service.setBodiesLogged(false);
        service.setLatency(m_latencyMs);
        test::FakeUploadServer uploads(service, false);
        uploads.setStoredHook([this](const test::FakeUploadServer::File&) { m_stored.fetch_add(1); });
        service.on("GET", QStringLiteral("/api/v1/capabilities"), test::FakeResponse::data(QJsonObject {}));
        service.on("GET", QStringLiteral("/api/v1/files/limits"), test::FakeResponse::data(QJsonObject {}));
        // A content update of an item: its bytes taken, the item answered at its next
        // version (the outbox's side).
        service.on("PUT", QStringLiteral("/api/v1/drives/:d/items/:id/content"), [this](const test::RecordedRequest& r) {
            m_stored.fetch_add(1);
            return test::FakeResponse::data(QJsonObject { { QStringLiteral("id"), r.params.value(QStringLiteral("id")) },
                { QStringLiteral("name"), QStringLiteral("f") }, { QStringLiteral("type"), QStringLiteral("FILE") },
                { QStringLiteral("driveId"), kDrive }, { QStringLiteral("parentId"), kParent },
                { QStringLiteral("size"), qint64(r.body.size()) }, { QStringLiteral("currentVersion"), 2 } });
        });
        // The log is cleared now and then: two requests per file would fill it.
        QTimer clearing;
        QObject::connect(&clearing, &QTimer::timeout, &service, [&service] { service.clearLog(); });
        clearing.start(1000);
        if (!service.start())
            qFatal("the fake service could not start");
        m_port.store(service.port());
        exec();
    }

private:
    int m_latencyMs;
    std::atomic<quint16> m_port { 0 };
    std::atomic<int> m_stored { 0 };
};

double processCpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QStringList writeFiles(const QString& folder, int count)
{
    QStringList paths;
    QRandomGenerator random(2027);
    for (int i = 0; i < count; ++i) {
        const qint64 size = 4096 + qint64(random.bounded(60 * 1024 + 1));
        QByteArray bytes(size, Qt::Uninitialized);
        for (qint64 j = 0; j < size; ++j)
            bytes[j] = char(random.generate());
        const QString path = folder + QStringLiteral("/photo-%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size)
            qFatal("cannot write %s", qPrintable(path));
        paths.append(path);
    }
    return paths;
}

struct Side {
    double seconds = 0;
    double queuedSeconds = 0; // the queue: until its last enqueue returned
};

HttpClientOptions clientOptions(quint16 port)
{
    HttpClientOptions options;
    options.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port));
    options.sslConfiguration = test::FakeService::clientSslConfiguration();
    return options;
}

QCoro::Task<QString> theFolderGiven(QString folderId)
{
    co_return folderId;
}

// "Importer un dossier" of the folder holding the files: the folder upload queues them.
// Its folder is taken as made already (curl makes none either).
QCoro::Task<> importFolder(UploadQueueCubit* queue, QString folder, double* queuedSeconds, QElapsedTimer* clock)
{
    FolderUploadService folders([](QString, QString, QString) { return theFolderGiven(kParent); },
        FolderUploadService::enqueueWith(*queue));
    QCoro::Task<FolderUploadResult> importing = folders.upload(kDrive, kParent, folder);
    const FolderUploadResult result = co_await std::move(importing);
    if (!result.failedPaths.isEmpty())
        qFatal("%lld files were not queued", qint64(result.failedPaths.size()));
    *queuedSeconds = double(clock->nsecsElapsed()) / 1e9;
}

// The files queued in one go with "rename".
QCoro::Task<> keepBoth(UploadQueueCubit* queue, QStringList paths, double* queuedSeconds, QElapsedTimer* clock)
{
    std::vector<UploadRequest> files;
    for (const QString& path : paths)
        files.push_back(UploadRequest { kDrive, path, kParent, QStringLiteral("rename") });
    QCoro::Task<std::vector<std::exception_ptr>> queueing = queue->enqueueAll(std::move(files));
    const std::vector<std::exception_ptr> errors = co_await std::move(queueing);
    if (std::any_of(errors.begin(), errors.end(), [](const std::exception_ptr& error) { return bool(error); }))
        qFatal("files were not queued");
    *queuedSeconds = double(clock->nsecsElapsed()) / 1e9;
}

Side runQueue(quint16 port, const QStringList& paths, ServiceThread& server, bool keepingBoth)
{
    QTemporaryDir dir;
    SystemClock clock;
    AppDatabase database(dir.filePath(QStringLiteral("korvane.sqlite")));
    UploadTaskStore store(database);
    HttpClient client(clientOptions(port));
    UploadRemoteDatasource remote(client);
    BlockUploadDatasource blockRemote(client);
    BlockUploadStrategy blocks(blockRemote);
    UploadRepositoryImpl repository(remote, blocks);
    CapabilitiesService capabilities(client, clock);
    FileLimitsService limits(client, clock);
    // The database file is made before the clock starts, as the application's is.
    test::runTask(store.loadAll());

    const int storedBefore = server.stored();
    int completed = 0;
    int failed = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    UploadQueueCubit queue(repository, store, capabilities, limits, clock);
    QObject::connect(&queue, &UploadQueueCubit::completed, [&completed] { ++completed; });
    QObject::connect(&queue, &UploadQueueCubit::gaveUp, [&failed] { ++failed; });
    Side side;
    if (keepingBoth)
        test::runTask(keepBoth(&queue, paths, &side.queuedSeconds, &elapsed), 600'000);
    else
        test::runTask(
            importFolder(&queue, QFileInfo(paths.first()).absolutePath(), &side.queuedSeconds, &elapsed), 600'000);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (completed + failed >= paths.size())
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    side.seconds = double(elapsed.nsecsElapsed()) / 1e9;
    if (failed > 0 || server.stored() - storedBefore != paths.size())
        qFatal("the queue sent %d of %lld files (%d failed)", server.stored() - storedBefore,
            qint64(paths.size()), failed);
    return side;
}

// What the mirror leaves in the outbox for edited files: one content update per item.
Side runOutbox(quint16 port, const QStringList& paths, ServiceThread& server)
{
    QTemporaryDir dir;
    SystemClock clock;
    AppDatabase database(dir.filePath(QStringLiteral("korvane.sqlite")));
    SyncJournalStore journal(database);
    for (int i = 0; i < paths.size(); ++i) {
        SyncJournalCompanion entry = SyncJournalCompanion::insert({ .opId = QUuid::createUuid().toString(),
            .driveId = kDrive,
            .opType = QStringLiteral("update_content"),
            .createdAt = clock.nowUtc() });
        entry.itemId = QStringLiteral("item-%1").arg(i);
        entry.payload = QString::fromUtf8(
            QJsonDocument(QJsonObject { { QStringLiteral("localPath"), paths.at(i) } }).toJson(QJsonDocument::Compact));
        test::runTask(journal.append(std::move(entry)));
    }
    HttpClient client(clientOptions(port));
    FilesRemoteDatasource files(client, clock);
    FilesRepositoryImpl repository(files, clock);
    OutboxPushService push(journal, repository, clock);

    const int storedBefore = server.stored();
    QElapsedTimer elapsed;
    elapsed.start();
    const int pushed = test::runTask(push.drain(), 600'000);
    Side side;
    side.seconds = double(elapsed.nsecsElapsed()) / 1e9;
    if (pushed != paths.size() || server.stored() - storedBefore != paths.size())
        qFatal("the outbox pushed %d of %lld files", pushed, qint64(paths.size()));
    return side;
}

Side runCurl(quint16 port, const QStringList& paths, const QString& certificate, int inFlight, bool outbox,
    ServiceThread& server)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("curl.config"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the curl configuration");
    for (int i = 0; i < paths.size(); ++i) {
        const QString name = QFileInfo(paths.at(i)).fileName();
        const QString route = outbox
            ? QStringLiteral("/api/v1/drives/%1/items/item-%2/content").arg(kDrive).arg(i)
            : QStringLiteral("/api/v1/drives/%1/items/%2/children/%3/content").arg(kDrive, kParent, name);
        file.write(QStringLiteral("url = \"https://127.0.0.1:%1%2\"\nupload-file = \"%3\"\noutput = \"/dev/null\"\n")
                       .arg(port)
                       .arg(route, paths.at(i))
                       .toUtf8());
    }
    file.close();
    const int storedBefore = server.stored();
    QElapsedTimer elapsed;
    elapsed.start();
    // "Expect:" sends each body at once, as the queue does, rather than waiting for a
    // 100 Continue the service never sends.
    const int code = QProcess::execute(QStandardPaths::findExecutable(QStringLiteral("curl")),
        { QStringLiteral("--parallel"), QStringLiteral("--parallel-max"), QString::number(inFlight),
            QStringLiteral("--silent"), QStringLiteral("--no-progress-meter"), QStringLiteral("--show-error"), QStringLiteral("--fail"),
            QStringLiteral("--cacert"), certificate, QStringLiteral("-H"),
            QStringLiteral("Content-Type: application/octet-stream"), QStringLiteral("-H"), QStringLiteral("Expect:"),
            QStringLiteral("--config"), config });
    Side side;
    side.seconds = double(elapsed.nsecsElapsed()) / 1e9;
    if (code != 0 || server.stored() - storedBefore != paths.size())
        qFatal("curl failed (%d) or sent %d of %lld files", code, server.stored() - storedBefore,
            qint64(paths.size()));
    return side;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Options parse(const QStringList& arguments)
{
    Options options;
    for (const QString& argument : arguments.mid(1)) {
        const QString value = argument.section(QLatin1Char('='), 1);
        if (argument.startsWith(QLatin1String("--files=")))
            options.files = value.toInt();
        else if (argument.startsWith(QLatin1String("--in-flight=")))
            options.inFlight = value.toInt();
        else if (argument.startsWith(QLatin1String("--latency=")))
            options.latencyMs = value.toInt();
        else if (argument.startsWith(QLatin1String("--rounds=")))
            options.rounds = value.toInt();
        else if (argument.startsWith(QLatin1String("--only=")))
            options.only = value;
        else if (argument == QLatin1String("--outbox"))
            options.outbox = true;
        else if (argument == QLatin1String("--keep-both"))
            options.keepBoth = true;
        else
            qFatal("unknown argument %s", qPrintable(argument));
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Options options = parse(app.arguments());
    QTemporaryDir dir;
    const QString certificate = dir.filePath(QStringLiteral("service.pem"));
    QFile pem(certificate);
    if (!pem.open(QIODevice::WriteOnly) || pem.write(test::FakeService::certificate().toPem()) < 0)
        qFatal("cannot write the certificate");
    pem.close();
    QDir().mkpath(dir.filePath(QStringLiteral("files")));
    const QStringList paths = writeFiles(dir.filePath(QStringLiteral("files")), options.files);

    ServiceThread server(options.latencyMs);
    server.start();
    while (server.port() == 0)
        QThread::msleep(5);

    const char* ours = options.outbox ? "outbox" : "queue";
    std::printf("%d files of 4-64 KiB, %d ms per request, curl with %d side by side; %d rounds\n", options.files,
        options.latencyMs, options.inFlight, options.rounds);
    std::vector<double> queueTimes, curlTimes, ratios, queueCpu;
    for (int round = 0; round < options.rounds; ++round) {
        Side queue;
        Side curl;
        double cpu = 0;
        const auto runOurs = [&] {
            const double before = processCpuSeconds(RUSAGE_SELF);
            queue = options.outbox ? runOutbox(server.port(), paths, server)
                                   : runQueue(server.port(), paths, server, options.keepBoth);
            cpu = processCpuSeconds(RUSAGE_SELF) - before;
        };
        const auto runTheirs = [&] {
            curl = runCurl(server.port(), paths, certificate, options.inFlight, options.outbox, server);
        };
        if (options.only != QLatin1String("curl") && (round % 2 == 0 || options.only == QLatin1String("queue")))
            runOurs();
        if (options.only != QLatin1String("queue"))
            runTheirs();
        if (options.only != QLatin1String("curl") && round % 2 == 1 && options.only != QLatin1String("queue"))
            runOurs();
        std::printf("round %d: %s %.2f s (queued after %.2f s, process CPU %.2f s), curl %.2f s", round + 1, ours,
            queue.seconds, queue.queuedSeconds, cpu, curl.seconds);
        if (queue.seconds > 0 && curl.seconds > 0) {
            std::printf(", ratio %.2f", queue.seconds / curl.seconds);
            ratios.push_back(queue.seconds / curl.seconds);
        }
        std::printf("\n");
        std::fflush(stdout);
        if (queue.seconds > 0) {
            queueTimes.push_back(queue.seconds);
            queueCpu.push_back(cpu);
        }
        if (curl.seconds > 0)
            curlTimes.push_back(curl.seconds);
    }
    server.quit();
    server.wait();
    const auto summary = [](const char* name, const std::vector<double>& values) {
        if (values.empty())
            return;
        std::printf("%s: median %.2f (%.2f-%.2f)\n", name, median(values),
            *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
    };
    summary(ours, queueTimes);
    summary("process CPU while ours ran (the server's thread included)", queueCpu);
    summary("curl", curlTimes);
    summary("ratio per round", ratios);
    return 0;
}
