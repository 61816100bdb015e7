#pragma once

#include "features/download/domain/body_placement.h"
#include "features/transfer_policy/domain/throttle.h"

#include <QFile>
#include <QIODevice>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

class TokenBucket;
struct DownloadStreamResponse;

// Takes the body of one content answer into the partial file of a download, through the
// transfer throttle: appended when the answer continues the file, else written from
// byte 0. Every chunk reaches the disk (unbuffered) before it is counted, so the file is
// never shorter than what was reported.
class PartialFileSink : public QIODevice {
    Q_OBJECT
public:
    // offset: bytes of the partial file that may be continued (0: none); partialTag:
    // the strong entity tag they belong to. onStored sees the file's length after
    // each chunk.
    PartialFileSink(QString partialPath, qint64 offset, std::optional<QString> partialTag, TokenBucket& bucket,
        std::function<void(qint64 length)> onStored, QObject* parent = nullptr);
    ~PartialFileSink() override;

    // Decides from the head where the body goes and opens the file for it; false when
    // the body is not to be taken (see placement()) or the file cannot be opened.
    bool acceptHead(const DownloadStreamResponse& head);
    // Closes the file; what was written stays.
    void finish();

    const BodyPlacement& placement() const { return m_placement; }
    bool accepted() const { return m_file.isOpen() || m_finished; }
    // Bytes in the partial file.
    qint64 length() const { return m_length; }
    // Why writing failed, if it did.
    const std::optional<QString>& fileError() const { return m_fileError; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool store(const QByteArray& chunk);

    QFile m_file;
    qint64 m_length;
    std::optional<QString> m_partialTag;
    std::function<void(qint64)> m_onStored;
    ChunkHandler m_chunks;
    BodyPlacement m_placement;
    std::optional<QString> m_fileError;
    bool m_finished = false;
};

} // namespace korvane
