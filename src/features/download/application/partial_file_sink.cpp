#include "features/download/application/partial_file_sink.h"

#include "core/common/file_hasher.h"
#include "features/download/data/download_stream_response.h"

#include <QMetaObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace korvane {

// Writes the batches it is given to the file, in order, and hashes them when asked, on
// a thread of its own. After a failed write it writes nothing more.
class PartialFileSink::Writer {
public:
    Writer(QFile& file, bool hashing, std::function<void(qint64 written)> onWritten)
        : m_file(file)
        , m_hashing(hashing)
        , m_onWritten(std::move(onWritten))
        , m_thread([this] { run(); })
    {
    }
    ~Writer() { stop(); }

    // Waits while too much is queued; false once a write failed.
    bool push(QByteArray bytes)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_error || m_queued < kMaxQueuedBytes; });
        if (m_error)
            return false;
        m_queued += bytes.size();
        m_queue.push_back(std::move(bytes));
        m_changed.notify_all();
        return true;
    }
    // Waits until everything given is written (or a write failed).
    void drain()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_queue.empty() && !m_busy; });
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
    qint64 written()
    {
        const std::lock_guard lock(m_mutex);
        return m_written;
    }
    // Once drained or stopped: the thread no longer touches the digest.
    QByteArray peekHex() const { return m_digest.peekHex(); }
    QByteArray finishHex() { return m_digest.finishHex(); }

private:
    void run()
    {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
            if (m_queue.empty())
                return;
            QByteArray bytes = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
            const bool skip = m_error.has_value();
            lock.unlock();

            bool written = !skip;
            if (written) {
                if (m_hashing)
                    m_digest.update(bytes.constData(), size_t(bytes.size()));
                written = m_file.write(bytes.constData(), bytes.size()) == bytes.size();
            }
            lock.lock();
            m_busy = false;
            m_queued -= bytes.size();
            if (!written && !m_error)
                m_error = m_file.errorString();
            if (written)
                m_written += bytes.size();
            const qint64 total = m_written;
            m_changed.notify_all();
            lock.unlock();
            if (written && m_onWritten)
                m_onWritten(total);
        }
    }

    QFile& m_file;
    bool m_hashing;
    Sha256Stream m_digest;
    std::function<void(qint64)> m_onWritten;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_queue;
    qint64 m_queued = 0;
    qint64 m_written = 0;
    bool m_busy = false;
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
    m_hashing = m_length == 0;
    m_endsAtClose = !head.contentLength && !head.chunked;
    m_gathered.reserve(kWriteBatch);
    const qint64 base = m_length;
    m_writer = std::make_unique<Writer>(m_file, m_hashing, [this, base](qint64 written) {
        // Reported where the sink lives; a report that arrives after finish() is stale.
        QMetaObject::invokeMethod(
            this,
            [this, length = base + written] {
                if (m_finished || length <= m_length)
                    return;
                m_length = length;
                if (m_onStored)
                    m_onStored(m_length);
            },
            Qt::QueuedConnection);
    });
    m_writtenFrom = base;
    return true;
}

void PartialFileSink::finish()
{
    if (!m_file.isOpen())
        return;
    writeGathered();
    if (m_writer) {
        m_writer->stop();
        if (!m_fileError)
            m_fileError = m_writer->error();
        m_length = m_writtenFrom + m_writer->written();
    }
    m_file.close();
    if (!m_fileError && m_file.error() != QFileDevice::NoError)
        m_fileError = m_file.errorString();
    if (m_hashing && !m_fileError && m_writer)
        m_fileDigest = QString::fromLatin1(m_writer->finishHex());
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
    if (!m_writer->push(std::move(bytes))) {
        m_fileError = m_writer->error();
        return false;
    }
    return true;
}

void PartialFileSink::settle()
{
    if (!m_writer)
        return;
    m_writer->drain();
    if (!m_fileError)
        m_fileError = m_writer->error();
}

void PartialFileSink::checkWholeBody()
{
    if (!m_endsAtClose || !m_hashing || !m_expected || m_wholeRecognized || m_received != m_expected->size)
        return;
    // Once, at the expected size: what is gathered goes to the writer, which is waited for.
    if (!writeGathered())
        return;
    settle();
    if (m_fileError || !FileHasher::sameSha256(QString::fromLatin1(m_writer->peekHex()), m_expected->sha256))
        return;
    m_wholeRecognized = true;
    if (m_onWhole)
        m_onWhole();
}

} // namespace korvane

#include "moc_partial_file_sink.cpp"
