#pragma once

#include "core/common/sha256_stream.h"
#include "features/download/domain/body_placement.h"
#include "features/transfer_policy/domain/throttle.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace korvane {

class TokenBucket;
struct DownloadStreamResponse;

// Takes the body of one content answer into the partial file of a download, through the
// transfer throttle: appended when the answer continues the file, else written from
// byte 0. Chunks are gathered and written in batches (one write per kWriteBatch bytes
// rather than one per network read, or after kLongestGather), on a thread of the sink's
// own (and hashed on another) so that neither holds up the thread that runs the
// interface; a byte is counted once it is in the file, and finish() writes what is
// gathered whatever the outcome, so the file is never shorter than what was reported
// and a cut transfer keeps every byte that arrived. A body written from byte 0 is hashed
// as it arrives, so the file needs no second read to be checked.
class PartialFileSink : public QIODevice {
    Q_OBJECT
public:
    static constexpr qint64 kWriteBatch = qint64(1) << 20;
    // A slow body is written at least this often, so its progress still shows.
    static constexpr std::chrono::milliseconds kLongestGather { 200 };
    // What is taken but not yet both written and hashed shows as bytesToWrite(), and
    // bytesWritten() tells when it shrinks: the writer keeps it small (the content transfer
    // stops reading the network while it reaches 8 MiB), so the thread that writes into the
    // sink never waits. Only a writer that ignores it meets this bound, where it waits.
    static constexpr qint64 kMaxQueuedBytes = qint64(32) << 20;

    // The content the item should have, when the local tree knows it.
    struct ExpectedContent {
        QString sha256;
        qint64 size = 0;
    };

    // offset: bytes of the partial file that may be continued (0: none); partialTag:
    // the strong entity tag they belong to. onStored sees the file's length after
    // each write.
    PartialFileSink(QString partialPath, qint64 offset, std::optional<QString> partialTag, TokenBucket& bucket,
        std::function<void(qint64 length)> onStored, QObject* parent = nullptr);
    ~PartialFileSink() override;

    // A body that ends only where its connection closes (no length, not chunked) may
    // never see that close through the client: a server that waits for the client's
    // own TLS close keeps it open. When the body written from byte 0 reaches the
    // expected size with the expected hash, it is the whole content: onWhole is called
    // (once), and the caller ends the transfer.
    void recognizeWholeBody(ExpectedContent expected, std::function<void()> onWhole);

    // Whether a body written from byte 0 is hashed as it arrives (the default): a file
    // that nothing will be checked against is spared the work.
    void setHashing(bool hashing) { m_wantsHash = hashing; }

    // Decides from the head where the body goes and opens the file for it; false when
    // the body is not to be taken (see placement()) or the file cannot be opened.
    bool acceptHead(const DownloadStreamResponse& head);
    // Hands what is gathered to the writing and hashing threads; true while they still
    // have some of it to do, drained() telling when they are done, so that finish() need
    // not wait for them.
    bool handOverGathered();
    // Writes what is gathered and closes the file; what was written stays.
    void finish();

    const BodyPlacement& placement() const { return m_placement; }
    bool accepted() const { return m_file.isOpen() || m_finished; }
    // Bytes in the partial file.
    qint64 length() const { return m_length; }
    // Why writing failed, if it did.
    const std::optional<QString>& fileError() const { return m_fileError; }
    // After finish(): the SHA-256 (lower-case hexadecimal) of the whole partial file when
    // every byte of it came through this sink; none after an append, whose earlier bytes
    // it never saw, or a failed write.
    std::optional<QString> fileSha256();
    // The body ended without its close, recognised by its size and hash.
    bool wholeBodyRecognized() const { return m_wholeRecognized; }

    qint64 bytesToWrite() const override { return m_gathered.size() + (m_handedOut - m_settled); }

    // How the lanes' queues went: the writes into the sink that had to wait for room, and
    // the most that ever waited for a lane.
    struct QueueStats {
        int waitsForRoom = 0;
        qint64 peakQueued = 0;
    };
    QueueStats queueStats() const;
    // Runs on the hashing thread before each batch is hashed (a slower hash, for tests).
    void setBeforeHash(std::function<void(qint64 bytes)> hook) { m_beforeHash = std::move(hook); }

Q_SIGNALS:
    void drained();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    class Lane;

    bool store(const QByteArray& chunk);
    bool writeGathered();
    bool writeOut(QByteArray bytes);
    void checkWholeBody();
    bool atExpectedSize() const;
    void judgeWholeBody();
    // Where the sink lives, after a lane is done with a batch.
    void laneProgressed();

    QFile m_file;
    // Declared before the lanes: their threads use it until they are stopped.
    Sha256Stream m_digest;
    std::unique_ptr<Lane> m_writer;
    std::unique_ptr<Lane> m_hasher;
    qint64 m_length;
    qint64 m_received = 0; // body bytes taken, gathered ones included
    qint64 m_writtenFrom = 0; // the file's length when the writer started
    qint64 m_handedOut = 0; // bytes given to the lanes
    qint64 m_settled = 0; // of those, the ones every lane is done with
    std::function<void(qint64)> m_beforeHash;
    QueueStats m_laneStats; // of the lanes finish() stopped
    std::optional<QString> m_partialTag;
    std::function<void(qint64)> m_onStored;
    ChunkHandler m_chunks;
    BodyPlacement m_placement;
    std::optional<QString> m_fileError;
    bool m_finished = false;
    QByteArray m_gathered;
    QTimer m_gatherTimer;
    bool m_wantsHash = true;
    bool m_hashing = false;
    std::optional<QString> m_fileDigest;
    std::optional<ExpectedContent> m_expected;
    std::function<void()> m_onWhole;
    bool m_endsAtClose = false;
    bool m_wholeRecognized = false;
};

} // namespace korvane
