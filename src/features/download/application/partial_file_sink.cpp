#include "features/download/application/partial_file_sink.h"

#include "core/common/file_hasher.h"
#include "features/download/data/download_stream_response.h"

#include <QMetaObject>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace korvane {

// Does one kind of work (a file write, a hash) on each batch it is given, in order, on
// a thread of its own. After a failure it does nothing more.
class PartialFileSink::Lane {
public:
    // work gives an error text when it failed; onBatchDone is called after each batch,
    // done or dropped after a failure.
    using Work = std::function<std::optional<QString>(const QByteArray&)>;

    Lane(const char* threadName, Work work, std::function<void()> onBatchDone)
        : m_work(std::move(work))
        , m_onBatchDone(std::move(onBatchDone))
        , m_thread([this, threadName] {
            pthread_setname_np(pthread_self(), threadName);
            run();
        })
    {
    }
    ~Lane() { stop(); }

    // Waits while too much is queued (a writer that ignores bytesToWrite()); false once
    // the work failed.
    bool push(const QByteArray& bytes)
    {
        std::unique_lock lock(m_mutex);
        if (!m_error && m_queued >= kMaxQueuedBytes) {
            ++m_waitsForRoom;
            m_changed.wait(lock, [this] { return m_error || m_queued < kMaxQueuedBytes; });
        }
        if (m_error)
            return false;
        m_queued += bytes.size();
        m_peakQueued = std::max(m_peakQueued, m_queued);
        m_queue.push_back(bytes); // shared, not copied: neither side changes it
        m_changed.notify_all();
        return true;
    }
    void stop()
    {
        if (!m_thread.joinable())
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_changed.notify_all();
        }
        m_thread.join();
    }
    std::optional<QString> error()
    {
        const std::lock_guard lock(m_mutex);
        return m_error;
    }
    qint64 done()
    {
        const std::lock_guard lock(m_mutex);
        return m_done;
    }
    // Bytes taken off the queue, done or dropped.
    qint64 settled()
    {
        const std::lock_guard lock(m_mutex);
        return m_settled;
    }
    QueueStats stats()
    {
        const std::lock_guard lock(m_mutex);
        return { m_waitsForRoom, m_peakQueued };
    }

private:
    void run()
    {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
            if (m_queue.empty())
                return;
            const QByteArray bytes = std::move(m_queue.front());
            m_queue.pop_front();
            const bool skip = m_error.has_value();
            lock.unlock();

            const std::optional<QString> failure = skip ? std::nullopt : m_work(bytes);
            lock.lock();
            m_queued -= bytes.size();
            m_settled += bytes.size();
            if (failure && !m_error)
                m_error = failure;
            if (!skip && !failure)
                m_done += bytes.size();
            m_changed.notify_all();
            lock.unlock();
            m_onBatchDone();
        }
    }

    Work m_work;
    std::function<void()> m_onBatchDone;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_queue;
    qint64 m_queued = 0;
    qint64 m_done = 0;
    qint64 m_settled = 0;
    qint64 m_peakQueued = 0;
    int m_waitsForRoom = 0;
    bool m_stopping = false;
    std::optional<QString> m_error;
    std::thread m_thread;
};

PartialFileSink::PartialFileSink(QString partialPath, qint64 offset, std::optional<QString> partialTag,
    TokenBucket& bucket, std::function<void(qint64)> onStored, QObject* parent)
    : QIODevice(parent)
    , m_file(std::move(partialPath))
    , m_length(offset)
    , m_partialTag(std::move(partialTag))
    , m_onStored(std::move(onStored))
    , m_chunks(throttle([this](const QByteArray& chunk) { return store(chunk); }, bucket))
{
    // Open from the start: the client writes into any sink it is given.
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    m_gatherTimer.setSingleShot(true);
    m_gatherTimer.setInterval(kLongestGather);
    connect(&m_gatherTimer, &QTimer::timeout, this, [this] { writeGathered(); });
}

PartialFileSink::~PartialFileSink()
{
    finish();
}

void PartialFileSink::recognizeWholeBody(ExpectedContent expected, std::function<void()> onWhole)
{
    m_expected = std::move(expected);
    m_onWhole = std::move(onWhole);
}

bool PartialFileSink::acceptHead(const DownloadStreamResponse& head)
{
    m_placement = BodyPlacement::decide(m_length, m_partialTag, head);
    // Writes are gathered here: the file itself needs no buffer of its own.
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    switch (m_placement.kind) {
    case BodyPlacement::Kind::Restart:
    case BodyPlacement::Kind::Refuse:
        return false;
    case BodyPlacement::Kind::Append:
        mode |= QIODevice::Append;
        break;
    case BodyPlacement::Kind::FromStart:
        mode |= QIODevice::Truncate;
        m_length = 0;
        break;
    }
    if (!m_file.open(mode)) {
        m_fileError = m_file.errorString();
        return false;
    }
    // Append mode only positions writes; the length is what the disk holds.
    m_length = m_file.size();
    m_hashing = m_length == 0 && m_wantsHash;
    m_endsAtClose = !head.contentLength && !head.chunked;
    m_gathered.reserve(kWriteBatch);
    // Reported where the sink lives; a report that arrives after finish() is stale.
    const auto progressed = [this] { QMetaObject::invokeMethod(this, [this] { laneProgressed(); }, Qt::QueuedConnection); };
    // The hash and the writes each on a thread of their own: the hash alone is slower
    // than the network on a processor without SHA instructions.
    if (m_hashing) {
        m_hasher = std::make_unique<Lane>(
            "korvane-hash",
            [this](const QByteArray& bytes) {
                if (m_beforeHash)
                    m_beforeHash(bytes.size());
                m_digest.update(bytes.constData(), size_t(bytes.size()));
                return std::optional<QString>();
            },
            progressed);
    }
    m_writer = std::make_unique<Lane>(
        "korvane-write",
        [this](const QByteArray& bytes) -> std::optional<QString> {
            if (m_file.write(bytes.constData(), bytes.size()) != bytes.size())
                return m_file.errorString();
            return std::nullopt;
        },
        progressed);
    m_writtenFrom = m_length;
    return true;
}

void PartialFileSink::laneProgressed()
{
    if (m_finished || !m_writer)
        return;
    const qint64 length = m_writtenFrom + m_writer->done();
    if (length > m_length) {
        m_length = length;
        if (m_onStored)
            m_onStored(m_length);
    }
    const qint64 settled = m_hasher ? std::min(m_writer->settled(), m_hasher->settled()) : m_writer->settled();
    if (settled > m_settled) {
        const qint64 shrunk = settled - m_settled;
        m_settled = settled;
        Q_EMIT bytesWritten(shrunk);
        if (m_settled == m_handedOut && m_gathered.isEmpty()) {
            judgeWholeBody();
            Q_EMIT drained();
        }
    }
}

bool PartialFileSink::handOverGathered()
{
    if (!m_file.isOpen() || !m_writer)
        return false;
    writeGathered();
    return m_handedOut > m_settled;
}

PartialFileSink::QueueStats PartialFileSink::queueStats() const
{
    QueueStats stats = m_laneStats;
    for (Lane* lane : { m_writer.get(), m_hasher.get() }) {
        if (!lane)
            continue;
        const QueueStats own = lane->stats();
        stats.waitsForRoom += own.waitsForRoom;
        stats.peakQueued = std::max(stats.peakQueued, own.peakQueued);
    }
    return stats;
}

void PartialFileSink::finish()
{
    if (!m_file.isOpen())
        return;
    writeGathered();
    if (m_hasher)
        m_hasher->stop();
    // Kept for queueStats() once the lanes are gone.
    m_laneStats = queueStats();
    if (m_writer) {
        m_writer->stop();
        if (!m_fileError)
            m_fileError = m_writer->error();
        m_length = m_writtenFrom + m_writer->done();
    }
    m_file.close();
    if (!m_fileError && m_file.error() != QFileDevice::NoError)
        m_fileError = m_file.errorString();
    if (m_hasher && !m_fileError)
        m_fileDigest = QString::fromLatin1(m_digest.finishHex());
    m_hasher.reset();
    m_writer.reset();
    m_finished = true;
}

std::optional<QString> PartialFileSink::fileSha256()
{
    return m_fileDigest;
}

qint64 PartialFileSink::readData(char* /*data*/, qint64 /*maxSize*/)
{
    return -1;
}

qint64 PartialFileSink::writeData(const char* data, qint64 size)
{
    if (!m_file.isOpen())
        return -1;
    return m_chunks(QByteArray::fromRawData(data, size)) ? size : -1;
}

bool PartialFileSink::store(const QByteArray& chunk)
{
    if (chunk.isEmpty())
        return true;
    m_received += chunk.size();
    bool written = true;
    if (m_gathered.isEmpty() && chunk.size() >= kWriteBatch) {
        // A copy: the chunk may only borrow the caller's bytes.
        written = writeOut(QByteArray(chunk.constData(), chunk.size()));
    } else {
        m_gathered.append(chunk);
        if (m_gathered.size() >= kWriteBatch)
            written = writeGathered();
        else if (!m_gatherTimer.isActive())
            m_gatherTimer.start();
    }
    if (written)
        checkWholeBody();
    return written;
}

bool PartialFileSink::writeGathered()
{
    m_gatherTimer.stop();
    if (m_gathered.isEmpty())
        return true;
    QByteArray batch;
    std::swap(batch, m_gathered);
    m_gathered.reserve(kWriteBatch);
    return writeOut(std::move(batch));
}

bool PartialFileSink::writeOut(QByteArray bytes)
{
    if (m_fileError || !m_writer)
        return false;
    m_handedOut += bytes.size();
    if (m_hasher)
        m_hasher->push(bytes);
    if (!m_writer->push(bytes)) {
        m_fileError = m_writer->error();
        return false;
    }
    return true;
}

bool PartialFileSink::atExpectedSize() const
{
    return m_endsAtClose && m_hashing && m_expected && !m_wholeRecognized && m_received == m_expected->size;
}

void PartialFileSink::checkWholeBody()
{
    if (!atExpectedSize())
        return;
    // At the expected size: what is gathered goes to the lanes, and the hash is read once
    // they are done with it (here, or when they report it), not waited for.
    if (!writeGathered())
        return;
    judgeWholeBody();
}

void PartialFileSink::judgeWholeBody()
{
    // Every batch done: the hashing thread is idle until the next one, which this thread gives.
    if (!atExpectedSize() || !m_gathered.isEmpty() || m_settled != m_handedOut || !m_writer)
        return;
    if (!m_fileError)
        m_fileError = m_writer->error();
    if (m_fileError || !FileHasher::sameSha256(QString::fromLatin1(m_digest.peekHex()), m_expected->sha256))
        return;
    m_wholeRecognized = true;
    if (m_onWhole)
        m_onWhole();
}

} // namespace korvane

#include "moc_partial_file_sink.cpp"
