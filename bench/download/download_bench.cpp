// The download manager fetching a 1 GiB file over loopback HTTPS against curl fetching
// the same file from the same server into a file, and against curl piped through `tee`
// into `openssl dgst -sha256` (the same work as the manager's: the file written and its
// SHA-256 taken as it arrives), the three alternately in the same run. The
// server is `openssl s_server`, started here with a self-signed certificate made for
// the run, so that neither side waits on a server slower than itself. The manager's run
// includes everything a download does: the queue rows, the partial file, the SHA-256
// check against the item's content hash and the move into the cache. Prints both
// throughputs (mean, median and range over the iterations), the ratios, the CPU time per
// GiB of each and how much the resident memory grew during the manager's downloads.
//
// By default the server sends each file as a complete answer with its Content-Length
// (`-HTTP`); with --ends-at-close it sends an HTTP/1.0 head without a length and ends
// the body by closing the connection (`-WWW`).
// With --without-hash the item has no content hash, so the manager neither hashes the
// body nor checks it: the transfer alone, against curl alone. --without-piped leaves out
// the curl | tee | sha256 baseline (shorter runs when comparing two builds).
//
// The bound of the goal is what this machine can do with the same bytes: each iteration
// also runs a reader of the benchmark's own over the same server, which does the
// manager's work without its queue, rows and checks: libcurl receiving on one thread in
// batches of 1 MiB, a second thread writing them to a file, a third taking their SHA-256
// (none with --without-hash), at most 8 MiB between them (`pipeline`). curl writing to
// a file on one thread is no bound for a manager that writes and hashes on threads of
// their own (it beat that by 30 to 66 %). Printed beside it for context: the slower of
// curl to /dev/null and SHA-256 alone (over curl's file, from the page cache), which
// leaves the writing out, and the earlier bound, the slower of curl to a file and SHA-256.
#include "core/common/clock.h"
#include "data_engine/app_database.h"
#include "features/download/application/backoff_delay.h"
#include "features/download/application/download_manager.h"
#include "features/transfer_policy/domain/token_bucket.h"
#include "services/network/http_client.h"
#include "support/memory_probe.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <openssl/evp.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace korvane;

namespace {

constexpr qint64 kFileSize = qint64(1) << 30;

struct Totals {
    double curlSeconds = 0;
    double managerSeconds = 0;
    double curlCpuSeconds = 0;
    double managerCpuSeconds = 0;
    int curlRuns = 0;
    int managerRuns = 0;
    qint64 rssGrowthKib = 0;
    // Each iteration's rate (MiB/s) and CPU seconds, for the medians and the spread.
    std::vector<double> curlRates, hashedCurlRates, managerRates, sha256Rates, pipelineRates, curlNullRates;
    std::vector<double> curlCpu, hashedCurlCpu, managerCpu, sha256Cpu, pipelineCpu, curlNullCpu;
    // Each manager download's longest gap between two ticks of a 5 ms timer on the main
    // thread (milliseconds): how long the interface could not have answered.
    std::vector<double> longestMainGaps;
};
Totals totals;
QString curlProgram;
QString opensslProgram;

// User and system time of this process (RUSAGE_SELF) or of its finished children.
double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
bool endsAtClose = false;
// The item has no content hash: the manager neither hashes nor checks (the transfer alone).
bool withoutHash = false;
bool withoutPiped = false;

void runOrDie(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
}

// The served file: the body alone, or (for -HTTP) the whole answer. Gives the body's
// SHA-256 in hexadecimal.
QString writeServedFile(const QString& path)
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    const QString bodyPath = endsAtClose ? path : path + QStringLiteral(".body");
    bench::writeContent(bodyPath, kFileSize, [context](const QByteArray& block) {
        EVP_DigestUpdate(context, block.constData(), size_t(block.size()));
    });
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    if (!endsAtClose) {
        QFile body(bodyPath);
        QFile answer(path);
        if (!body.open(QIODevice::ReadOnly) || !answer.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        answer.write("HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
            + QByteArray::number(kFileSize) + "\r\nETag: \"bench-v1\"\r\n\r\n");
        while (!body.atEnd())
            answer.write(body.read(8 * 1024 * 1024));
        body.remove();
    }
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

struct Bench {
    QTemporaryDir dir;
    QString webRoot;
    QString servedPath;
    QString certificatePath;
    QString hash;
    QProcess server;
    QUrl baseUrl;
    QSslConfiguration trust;
};

std::unique_ptr<Bench> benchInstance;

quint16 waitForListeningPort(const QString& logPath, QProcess& server)
{
    static const QRegularExpression accept(QStringLiteral("ACCEPT 127\\.0\\.0\\.1:(\\d+)"));
    for (int tries = 0; tries < 1000; ++tries) {
        QFile log(logPath);
        if (log.open(QIODevice::ReadOnly)) {
            const QRegularExpressionMatch match = accept.match(QString::fromLatin1(log.readAll()));
            if (match.hasMatch())
                return quint16(match.captured(1).toUInt());
        }
        if (server.state() == QProcess::NotRunning)
            break;
        QThread::msleep(10);
    }
    qFatal("openssl s_server did not start");
}

Bench& bench()
{
    if (!benchInstance) {
        auto b = std::make_unique<Bench>();
        b->webRoot = b->dir.filePath(QStringLiteral("www"));
        QDir().mkpath(b->webRoot);
        b->servedPath = b->dir.filePath(QStringLiteral("served.bin"));
        b->hash = writeServedFile(b->servedPath);
        b->certificatePath = b->dir.filePath(QStringLiteral("server.pem"));
        const QString keyPath = b->dir.filePath(QStringLiteral("server.key"));
        runOrDie(opensslProgram,
            { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                keyPath, QStringLiteral("-out"), b->certificatePath });
        QFile pem(b->certificatePath);
        pem.open(QIODevice::ReadOnly);
        b->trust = QSslConfiguration::defaultConfiguration();
        b->trust.addCaCertificate(QSslCertificate(pem.readAll(), QSsl::Pem));

        const QString logPath = b->dir.filePath(QStringLiteral("s_server.log"));
        b->server.setWorkingDirectory(b->webRoot);
        b->server.setStandardOutputFile(logPath);
        b->server.setStandardErrorFile(logPath, QIODevice::Append);
        b->server.start(opensslProgram,
            { QStringLiteral("s_server"), endsAtClose ? QStringLiteral("-WWW") : QStringLiteral("-HTTP"),
                QStringLiteral("-accept"), QStringLiteral("127.0.0.1:0"), QStringLiteral("-cert"), b->certificatePath,
                QStringLiteral("-key"), keyPath });
        b->baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(waitForListeningPort(logPath, b->server)));
        benchInstance = std::move(b);
    }
    return *benchInstance;
}

// Stops the server and removes the 1 GiB file with its folder.
void tearDownBench()
{
    if (!benchInstance)
        return;
    benchInstance->server.kill();
    benchInstance->server.waitForFinished();
    benchInstance.reset();
}

// The server serves files below its folder by the request's path: each item's content
// URL leads to the one served file.
QString contentPath(const QString& itemId)
{
    return QStringLiteral("/api/v1/drives/d1/items/%1/content").arg(itemId);
}

void serveAs(const QString& itemId)
{
    const QString link = bench().webRoot + contentPath(itemId);
    QDir().mkpath(QFileInfo(link).path());
    QFile::remove(link);
    if (!QFile::link(bench().servedPath, link))
        qFatal("cannot link %s", qPrintable(link));
}

// curl into target, which it leaves for sha256Once.
double curlOnce(const QString& target)
{
    serveAs(QStringLiteral("curl"));
    const QString url = bench().baseUrl.toString() + contentPath(QStringLiteral("curl"));
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    const int code = QProcess::execute(curlProgram,
        { QStringLiteral("-sS"), QStringLiteral("--fail"), QStringLiteral("--cacert"), bench().certificatePath,
            QStringLiteral("-o"), target, url });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    totals.curlCpuSeconds += cpu;
    totals.curlCpu.push_back(cpu);
    if (code != 0 || QFile(target).size() != kFileSize)
        qFatal("curl failed (%d)", code);
    return seconds;
}

// User and system time of the calling thread.
double threadCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// SHA-256 alone over the same bytes, on one core: the file curl just wrote, read back
// from the page cache in pieces of 1 MiB (the hashing thread's batches) and digested with
// the same OpenSSL as the manager's. Only the digest is timed, not the reads: the
// manager's hashing thread gets its batches in memory. Gives the seconds; the thread's
// CPU time during the digest goes to the totals. The bound of a checked download: one
// digest over one stream cannot be spread across cores, so no download that checks it
// can be faster than this.
double sha256Once(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    std::vector<char> buffer(size_t(1) << 20);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    double seconds = 0;
    double cpu = 0;
    qint64 total = 0;
    for (;;) {
        const qint64 got = file.read(buffer.data(), qint64(buffer.size()));
        if (got <= 0)
            break;
        const double cpuBefore = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        EVP_DigestUpdate(context, buffer.data(), size_t(got));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += threadCpuSeconds() - cpuBefore;
        total += got;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    totals.sha256Cpu.push_back(cpu);
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
    if (total != kFileSize || hex != bench().hash.toLatin1())
        qFatal("the SHA-256 of curl's file does not match");
    return seconds;
}

// curl | tee <file> | openssl dgst -sha256: the file and its hash, as the manager makes them.
double hashedCurlOnce(const QString& target)
{
    serveAs(QStringLiteral("curl"));
    const QString url = bench().baseUrl.toString() + contentPath(QStringLiteral("curl"));
    const QString script = QStringLiteral("set -o pipefail; '%1' -sS --fail --cacert '%2' '%3' | tee '%4' | '%5' dgst -sha256 -r")
                               .arg(curlProgram, bench().certificatePath, url, target, opensslProgram);
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    QProcess pipeline;
    pipeline.start(QStringLiteral("bash"), { QStringLiteral("-c"), script });
    pipeline.waitForFinished(600'000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    totals.hashedCurlCpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - cpuBefore);
    const QByteArray digest = pipeline.readAllStandardOutput().left(64);
    if (pipeline.exitCode() != 0 || QFile(target).size() != kFileSize || digest != bench().hash.toLatin1())
        qFatal("curl | tee | openssl dgst failed (%d)", pipeline.exitCode());
    QFile::remove(target);
    return seconds;
}

// curl into /dev/null: the transfer alone, nothing written.
double curlToNullOnce()
{
    serveAs(QStringLiteral("curl"));
    const QString url = bench().baseUrl.toString() + contentPath(QStringLiteral("curl"));
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    const int code = QProcess::execute(curlProgram,
        { QStringLiteral("-sS"), QStringLiteral("--fail"), QStringLiteral("--cacert"), bench().certificatePath,
            QStringLiteral("-o"), QStringLiteral("/dev/null"), url });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    totals.curlNullCpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - cpuBefore);
    if (code != 0)
        qFatal("curl to /dev/null failed (%d)", code);
    return seconds;
}

// The manager's pipeline with nothing else: batches of 1 MiB from libcurl's receiving
// thread to a writing thread and a hashing thread, at most 8 MiB waiting for them.
class PipelineReader {
public:
    static constexpr std::size_t kBatch = std::size_t(1) << 20;
    static constexpr std::size_t kMaxWaiting = 8;

    PipelineReader(const QString& target, bool hashing)
        : m_hashing(hashing)
        , m_fd(::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
    {
        if (m_fd < 0)
            qFatal("cannot write %s", qPrintable(target));
        m_digest = EVP_MD_CTX_new();
        EVP_DigestInit_ex(m_digest, EVP_sha256(), nullptr);
        m_writer = std::thread([this] { drain(m_toWrite, [this](const Batch& batch) { write(*batch); }); });
        if (m_hashing)
            m_hasher = std::thread([this] {
                drain(m_toHash, [this](const Batch& batch) { EVP_DigestUpdate(m_digest, batch->data(), batch->size()); });
            });
        m_current = std::make_shared<std::vector<char>>();
        m_current->reserve(kBatch);
    }
    ~PipelineReader() { EVP_MD_CTX_free(m_digest); }

    // Gives the hexadecimal SHA-256 (empty without hashing) and the bytes received.
    std::pair<QByteArray, qint64> fetch(const QByteArray& url, const QByteArray& caFile)
    {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.constData());
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
        curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &PipelineReader::received);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        const CURLcode result = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        if (result != CURLE_OK)
            qFatal("the pipeline reader's transfer failed: %s", curl_easy_strerror(result));
        if (!m_current->empty())
            handOver();
        close(m_toWrite);
        close(m_toHash);
        m_writer.join();
        if (m_hasher.joinable())
            m_hasher.join();
        ::close(m_fd);
        if (!m_hashing)
            return { QByteArray(), m_received };
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_digest, digest, &length);
        return { QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex(), m_received };
    }

private:
    using Batch = std::shared_ptr<std::vector<char>>;
    struct Queue {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Batch> batches;
        bool closed = false;
    };

    static size_t received(char* data, size_t size, size_t count, void* user)
    {
        auto* reader = static_cast<PipelineReader*>(user);
        const size_t length = size * count;
        reader->m_received += qint64(length);
        reader->m_current->insert(reader->m_current->end(), data, data + length);
        if (reader->m_current->size() >= kBatch)
            reader->handOver();
        return length;
    }
    void handOver()
    {
        Batch batch = std::move(m_current);
        push(m_toWrite, batch);
        if (m_hashing)
            push(m_toHash, batch);
        m_current = std::make_shared<std::vector<char>>();
        m_current->reserve(kBatch);
    }
    // Holds the receiving back while the queue is full, as the manager holds its transfer.
    void push(Queue& queue, const Batch& batch)
    {
        std::unique_lock lock(queue.mutex);
        queue.changed.wait(lock, [&queue] { return queue.batches.size() < kMaxWaiting; });
        queue.batches.push_back(batch);
        queue.changed.notify_all();
    }
    void close(Queue& queue)
    {
        const std::lock_guard lock(queue.mutex);
        queue.closed = true;
        queue.changed.notify_all();
    }
    template <typename Work> void drain(Queue& queue, Work work)
    {
        for (;;) {
            Batch batch;
            {
                std::unique_lock lock(queue.mutex);
                queue.changed.wait(lock, [&queue] { return queue.closed || !queue.batches.empty(); });
                if (queue.batches.empty())
                    return;
                batch = std::move(queue.batches.front());
                queue.batches.pop_front();
                queue.changed.notify_all();
            }
            work(batch);
        }
    }
    void write(const std::vector<char>& bytes)
    {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t wrote = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            if (wrote <= 0)
                qFatal("the pipeline reader's write failed");
            done += std::size_t(wrote);
        }
    }

    const bool m_hashing;
    const int m_fd;
    EVP_MD_CTX* m_digest = nullptr;
    Queue m_toWrite;
    Queue m_toHash;
    std::thread m_writer;
    std::thread m_hasher;
    Batch m_current;
    qint64 m_received = 0;
};

double pipelineOnce(const QString& target)
{
    serveAs(QStringLiteral("curl"));
    const QByteArray url = (bench().baseUrl.toString() + contentPath(QStringLiteral("curl"))).toUtf8();
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    PipelineReader reader(target, !withoutHash);
    const auto [digest, received] = reader.fetch(url, QFile::encodeName(bench().certificatePath));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    totals.pipelineCpu.push_back(cpuSeconds(RUSAGE_SELF) - cpuBefore);
    if (received != kFileSize || QFile(target).size() != kFileSize || (!withoutHash && digest != bench().hash.toLatin1()))
        qFatal("the pipeline reader's file or hash does not match");
    QFile::remove(target);
    return seconds;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void printSeries(const char* name, const std::vector<double>& rates, const std::vector<double>& cpu)
{
    if (rates.empty())
        return;
    const auto [low, high] = std::minmax_element(rates.begin(), rates.end());
    const auto [cpuLow, cpuHigh] = std::minmax_element(cpu.begin(), cpu.end());
    std::printf("  %-22s rate median %4.0f MiB/s (%4.0f to %4.0f); CPU per GiB median %.2f s (%.2f to %.2f)\n", name,
        median(rates), *low, *high, median(cpu), *cpuLow, *cpuHigh);
}

void BM_DownloadManagerAgainstCurl(benchmark::State& state)
{
    Bench& b = bench();
    ManualClock clock;
    TimerBackoffDelay backoff;
    TokenBucket bucket;
    HttpClientOptions options;
    options.baseUrl = b.baseUrl;
    options.sslConfiguration = b.trust;
    HttpClient client(options);
    AppDatabase database(b.dir.filePath(QStringLiteral("korvane_files.sqlite")));
    const QString cache = b.dir.filePath(QStringLiteral("download_cache"));
    DownloadManager manager(
        database, client, bucket, clock, [cache] { return cache; }, backoff);

    int run = 0;
    for (auto _ : state) {
        const QString curlFile = b.dir.filePath(QStringLiteral("curl.bin"));
        const double curlSeconds = curlOnce(curlFile);
        totals.curlSeconds += curlSeconds;
        ++totals.curlRuns;
        totals.curlRates.push_back(kFileSize / 1048576.0 / curlSeconds);
        if (!withoutHash)
            totals.sha256Rates.push_back(kFileSize / 1048576.0 / sha256Once(curlFile));
        QFile::remove(curlFile);
        if (!withoutHash && !withoutPiped) {
            const double hashedSeconds = hashedCurlOnce(b.dir.filePath(QStringLiteral("curl.bin")));
            totals.hashedCurlRates.push_back(kFileSize / 1048576.0 / hashedSeconds);
        }
        totals.curlNullRates.push_back(kFileSize / 1048576.0 / curlToNullOnce());
        totals.pipelineRates.push_back(kFileSize / 1048576.0 / pipelineOnce(b.dir.filePath(QStringLiteral("pipeline.bin"))));

        const QString itemId = QStringLiteral("item-%1").arg(++run);
        serveAs(itemId);
        DriveItemsCompanion item = DriveItemsCompanion::insert({ .id = itemId,
            .driveId = QStringLiteral("d1"),
            .name = QStringLiteral("big.bin"),
            .kind = QStringLiteral("file"),
            .createdAt = clock.nowUtc(),
            .updatedAt = clock.nowUtc() });
        if (!withoutHash)
            item.contentHash = b.hash;
        test::runTask(database.upsertItem(std::move(item)));
        const qint64 rssBefore = bench::statusKib("VmRSS:");
        bench::resetPeakResident();
        double longestGap = 0;
        QElapsedTimer sinceTick;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.nsecsElapsed() / 1e6); sinceTick.restart(); });
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        sinceTick.start();
        ticks.start();
        const auto start = std::chrono::steady_clock::now();
        const QString taskId = test::runTask(manager.enqueue(DownloadRequest { .driveId = QStringLiteral("d1"),
            .itemId = itemId,
            .fileName = QStringLiteral("big.bin"),
            .totalBytes = kFileSize }));
        test::runTask(manager.drain(), 600'000);
        const double managerSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ticks.stop();
        totals.longestMainGaps.push_back(longestGap);
        const double managerCpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
        totals.managerCpuSeconds += managerCpu;
        totals.managerCpu.push_back(managerCpu);
        totals.managerRates.push_back(kFileSize / 1048576.0 / managerSeconds);
        totals.rssGrowthKib = std::max(totals.rssGrowthKib, bench::statusKib("VmHWM:") - rssBefore);
        const std::optional<QString> cached
            = test::runTask(manager.cachedPath(itemId, withoutHash ? std::nullopt : std::optional<QString>(b.hash)));
        if (!cached || QFile(*cached).size() != kFileSize)
            qFatal("the manager's download failed (task %s)", qPrintable(taskId));
        QFile::remove(*cached);
        totals.managerSeconds += managerSeconds;
        ++totals.managerRuns;
        state.SetIterationTime(managerSeconds);
    }
    const double curlRate = totals.curlRuns * (kFileSize / 1048576.0) / totals.curlSeconds;
    const double managerRate = totals.managerRuns * (kFileSize / 1048576.0) / totals.managerSeconds;
    state.counters["curl_MiB_s"] = curlRate;
    state.counters["manager_MiB_s"] = managerRate;
    state.counters["throughput_ratio"] = managerRate / curlRate;
    state.counters["rss_growth_MiB"] = double(totals.rssGrowthKib) / 1024.0;
}

} // namespace

BENCHMARK(BM_DownloadManagerAgainstCurl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    curlProgram = QStandardPaths::findExecutable(QStringLiteral("curl"));
    opensslProgram = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (curlProgram.isEmpty() || opensslProgram.isEmpty()) {
        std::printf("curl and openssl are needed: one serves, the other is the baseline\n");
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ends-at-close") == 0)
            endsAtClose = true;
        if (std::strcmp(argv[i], "--without-hash") == 0)
            withoutHash = true;
        if (std::strcmp(argv[i], "--without-piped") == 0)
            withoutPiped = true;
    }
    const auto loadAverage = [] {
        QFile load(QStringLiteral("/proc/loadavg"));
        return load.open(QIODevice::ReadOnly) ? load.readLine().left(14).trimmed() : QByteArray("?");
    };
    const QByteArray loadBefore = loadAverage();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tearDownBench();
    const double curlRate = totals.curlRuns * (kFileSize / 1048576.0) / std::max(1e-9, totals.curlSeconds);
    const double managerRate = totals.managerRuns * (kFileSize / 1048576.0) / std::max(1e-9, totals.managerSeconds);
    std::printf("1 GiB over loopback HTTPS from openssl s_server (%s): curl %.0f MiB/s, manager %.0f MiB/s, "
                "throughput_ratio %.2f, peak rss growth during a download %.1f MiB; CPU per GiB: curl %.2f s, "
                "manager %.2f s\n",
        endsAtClose ? "body ends at close" : "with Content-Length", curlRate, managerRate, managerRate / curlRate,
        double(totals.rssGrowthKib) / 1024.0, totals.curlCpuSeconds / std::max(1, totals.curlRuns),
        totals.managerCpuSeconds / std::max(1, totals.managerRuns));
    std::printf("  load average before and after: %s / %s\n", loadBefore.constData(), loadAverage().constData());
    printSeries("curl", totals.curlRates, totals.curlCpu);
    printSeries("curl | tee | sha256", totals.hashedCurlRates, totals.hashedCurlCpu);
    printSeries("SHA-256 alone", totals.sha256Rates, totals.sha256Cpu);
    printSeries("curl to /dev/null", totals.curlNullRates, totals.curlNullCpu);
    printSeries("pipeline (the bound)", totals.pipelineRates, totals.pipelineCpu);
    printSeries("manager", totals.managerRates, totals.managerCpu);
    if (!totals.longestMainGaps.empty()) {
        std::printf("  main thread's longest gap between 5 ms ticks during a manager download: median %.1f ms (%.1f to %.1f)\n",
            median(totals.longestMainGaps), *std::min_element(totals.longestMainGaps.begin(), totals.longestMainGaps.end()),
            *std::max_element(totals.longestMainGaps.begin(), totals.longestMainGaps.end()));
    }
    const double managerMedian = median(totals.managerRates);
    std::printf("  median ratios: manager / curl: rate %.2f, CPU per GiB %.2f\n",
        managerMedian / std::max(1e-9, median(totals.curlRates)),
        median(totals.managerCpu) / std::max(1e-9, median(totals.curlCpu)));
    if (!totals.hashedCurlRates.empty()) {
        std::printf("  median ratios: manager / (curl | tee | sha256): rate %.2f, CPU per GiB %.2f\n",
            managerMedian / median(totals.hashedCurlRates),
            median(totals.managerCpu) / std::max(1e-9, median(totals.hashedCurlCpu)));
    }
    if (!totals.pipelineRates.empty()) {
        const double bound = median(totals.pipelineRates);
        std::printf("  bound = the pipeline reader (receiving, writing%s on threads of their own) = %.0f MiB/s; "
                    "manager / bound: rate %.2f (goal >= 0.9); manager CPU / the reader's: %.2f\n",
            withoutHash ? "" : " and hashing", bound, managerMedian / std::max(1e-9, bound),
            median(totals.managerCpu) / std::max(1e-9, median(totals.pipelineCpu)));
        std::vector<double> ratios;
        for (size_t i = 0; i < totals.managerRates.size() && i < totals.pipelineRates.size(); ++i)
            ratios.push_back(totals.managerRates[i] / totals.pipelineRates[i]);
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("  manager / the reader of its iteration: median %.2f (%.2f to %.2f)\n", median(ratios), *low, *high);
        const double leftOut = withoutHash ? median(totals.curlNullRates)
                                           : std::min(median(totals.curlNullRates), median(totals.sha256Rates));
        std::printf("  context: %s = %.0f MiB/s, manager / it: %.2f\n",
            withoutHash ? "curl to /dev/null" : "min(curl to /dev/null, SHA-256 alone)", leftOut,
            managerMedian / std::max(1e-9, leftOut));
    }
    if (!totals.sha256Rates.empty()) {
        // The earlier bound, kept for context: the slower of curl to a file and the hash.
        const double bound = std::min(median(totals.curlRates), median(totals.sha256Rates));
        const double boundCpu = median(totals.curlCpu) + median(totals.sha256Cpu);
        std::printf("  earlier bound = min(curl rate, SHA-256 rate) = %.0f MiB/s; manager / it: rate %.2f; "
                    "manager CPU / (curl + SHA-256 alone, %.2f s): %.2f (goal <= 1.5)\n",
            bound, managerMedian / std::max(1e-9, bound), boundCpu, median(totals.managerCpu) / std::max(1e-9, boundCpu));
        // The hash's own rate drifts during a run on a shared machine: each download against
        // the bound of its own iteration too.
        std::vector<double> ratios;
        std::printf("  each iteration (MiB/s): curl, SHA-256 alone, manager, manager / bound:");
        for (size_t i = 0; i < totals.managerRates.size() && i < totals.sha256Rates.size(); ++i) {
            ratios.push_back(totals.managerRates[i] / std::min(totals.curlRates[i], totals.sha256Rates[i]));
            std::printf(" [%.0f, %.0f, %.0f, %.2f]", totals.curlRates[i], totals.sha256Rates[i], totals.managerRates[i],
                ratios.back());
        }
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("\n  manager / its iteration's earlier bound: median %.2f (%.2f to %.2f)\n", median(ratios), *low, *high);
    }
    return 0;
}
