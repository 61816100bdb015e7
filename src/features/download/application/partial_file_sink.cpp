#include "features/download/application/partial_file_sink.h"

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
}

PartialFileSink::~PartialFileSink()
{
    finish();
}

bool PartialFileSink::acceptHead(const DownloadStreamResponse& head)
{
    m_placement = BodyPlacement::decide(m_length, m_partialTag, head);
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
    return true;
}

void PartialFileSink::finish()
{
    if (!m_file.isOpen())
        return;
    m_file.close();
    if (!m_fileError && m_file.error() != QFileDevice::NoError)
        m_fileError = m_file.errorString();
    m_finished = true;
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
    if (m_file.write(chunk) != chunk.size()) {
        m_fileError = m_file.errorString();
        return false;
    }
    m_length += chunk.size();
    if (m_onStored)
        m_onStored(m_length);
    return true;
}

} // namespace korvane

#include "moc_partial_file_sink.cpp"
