#pragma once

#include "core/common/lifetime_guard.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace korvane {

class LocalMirrorJournalStore;

// The mirror journal's writes, one at a time in the order asked. Upserts waiting next
// to each other go together in one transaction, so a pull that materializes many
// files does not pay one commit per file. A failing write is logged and the next one
// runs.
class MirrorJournalQueue : public QObject {
    Q_OBJECT
public:
    explicit MirrorJournalQueue(LocalMirrorJournalStore& store, QObject* parent = nullptr);
    ~MirrorJournalQueue() override;

    // Records what the disk holds at path when the write runs; nothing when the path is
    // gone by then. With a content hash the size and time are taken now instead: the row
    // then says which bytes the hash stands for, and an edit made before the write runs
    // still shows as one.
    // `written`: the size and time the file had when the version was written, when known.
    void upsert(const QString& driveId, const QString& path, const QString& itemId,
        std::optional<QString> contentHash = std::nullopt, bool folder = false,
        std::optional<std::pair<qint64, qint64>> written = std::nullopt);
    void forget(const QString& driveId, const QString& path);
    void rekey(const QString& driveId, const QString& oldPath, const QString& newPath);
    void removePath(const QString& driveId, const QString& path);

    // While held, writes wait in the queue, up to maxBatch of them, so that they go in
    // fewer transactions; the last release() lets them run. Holds nest.
    void hold();
    void release();
    // Lets the writes queued so far run, even while held.
    void flush();
    // The upserts that failed since the last call are queued again, as they were asked
    // for, where the test says the path still stands for the item; the others are dropped.
    // A file whose row was lost would otherwise stay unrecorded: the pulls find it in step
    // and write nothing, and an edit made to it while the application is closed goes unseen.
    using StillMapped = std::function<bool(const QString& driveId, const QString& path, const QString& itemId)>;
    void retryFailedUpserts(const StillMapped& stillMapped);

    bool isIdle() const { return m_steps.empty() && !m_running; }

Q_SIGNALS:
    void drained();

private:
    enum class Kind { upsert, forget, rekey, removePath };
    struct Step {
        Kind kind;
        QString driveId;
        QString path;
        QString newPath;
        QString itemId;
        std::optional<QString> contentHash;
        bool folder = false;
        // Size and modification time of the file when the write was queued.
        std::optional<std::pair<qint64, qint64>> seen = std::nullopt;
    };

    void enqueue(Step step);
    bool readyToRun() const;
    void startDrain();
    void noteTaken(std::size_t count);
    static QCoro::Task<> drain(LifetimeGuard::Watch alive, MirrorJournalQueue* queue);
    // Consecutive upserts at most per transaction.
    static constexpr std::size_t maxBatch = 500;

    // Each answers the upserts that failed.
    static QCoro::Task<std::vector<Step>> run(LocalMirrorJournalStore& store, Step step);
    static QCoro::Task<std::vector<Step>> runUpserts(LocalMirrorJournalStore& store, std::vector<Step> steps);
    std::vector<Step> takeUpserts();

    LocalMirrorJournalStore& m_store;
    std::deque<Step> m_steps;
    std::vector<Step> m_failedUpserts;
    bool m_running = false;
    int m_holds = 0;
    std::size_t m_flushCount = 0; // steps at the front that run even while held
    LifetimeGuard m_guard;
};

} // namespace korvane
