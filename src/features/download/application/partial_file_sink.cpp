#include "features/download/application/partial_file_sink.h"

#include "core/common/file_hasher.h"
#include "features/download/data/download_stream_response.h"

namespace korvane {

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
    return true;
}

void PartialFileSink::finish()
{
    if (!m_file.isOpen())
        return;
    writeGathered();
    m_file.close();
    if (!m_fileError && m_file.error() != QFileDevice::NoError)
        m_fileError = m_file.errorString();
    if (m_hashing && !m_fileError)
        m_fileDigest = QString::fromLatin1(m_digest.finishHex());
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
    if (m_hashing)
        m_digest.update(chunk.constData(), size_t(chunk.size()));
    m_received += chunk.size();
    bool written = true;
    if (m_gathered.isEmpty() && chunk.size() >= kWriteBatch) {
        written = writeOut(chunk.constData(), chunk.size());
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
    const bool written = writeOut(m_gathered.constData(), m_gathered.size());
    m_gathered.resize(0);
    return written;
}

bool PartialFileSink::writeOut(const char* data, qint64 size)
{
    if (m_fileError)
        return false;
    if (m_file.write(data, size) != size) {
        m_fileError = m_file.errorString();
        return false;
    }
    m_length += size;
    if (m_onStored)
        m_onStored(m_length);
    return true;
}

void PartialFileSink::checkWholeBody()
{
    if (!m_endsAtClose || !m_hashing || !m_expected || m_wholeRecognized || m_received != m_expected->size)
        return;
    if (!FileHasher::sameSha256(QString::fromLatin1(m_digest.peekHex()), m_expected->sha256))
        return;
    m_wholeRecognized = true;
    if (m_onWhole)
        m_onWhole();
}

} // namespace korvane

#include "moc_partial_file_sink.cpp"
