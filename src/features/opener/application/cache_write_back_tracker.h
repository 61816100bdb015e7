#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/single_flight.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvane {

class Clock;
class FileHasher;
class LocalDriveRepository;
class SyncJournalStore;

// Turns edits saved in files opened from the download cache into "update_content"
// entries of the outbox. Each tracked file remembers the content hash its copy had
// when it was opened: when the cached item no longer has that hash (or the hash of an
// edit already queued), the service moved on meanwhile, and the edit is queued as a
// pending conflict instead of an update that would overwrite the newer version. Only
// one capture runs at a time; a capture asked for while one runs shares its result,
// so the same edit is never queued twice. Nothing is persisted.
class CacheWriteBackTracker : public QObject {
    Q_OBJECT
public:
    static inline const QString kUpdateContent = QStringLiteral("update_content");

    struct OpenedSnapshot {
        QString path;
        QDateTime modified;
        qint64 size = 0;
        // The versions this copy is known to build on: the item's hash when it was
        // opened, then the hash of each edit queued since (lower case).
        QSet<QString> baseHashes;

        bool operator==(const OpenedSnapshot&) const = default;
    };

    CacheWriteBackTracker(
        LocalDriveRepository& repository, SyncJournalStore& journal, const Clock& clock, QObject* parent = nullptr);
    ~CacheWriteBackTracker() override;

    // Remembers a cached file just opened; nothing when no file is there. The hash is
    // the item's content hash the opened copy was checked against.
    void trackOpened(const QString& itemId, const QString& path, const std::optional<QString>& contentHash);

    // Queues every tracked file changed since it was opened or last captured; gives the
    // number of edits queued by this capture.
    QCoro::Task<int> captureEdits();

    // The application came back to the foreground: captures once a file is tracked.
    void onApplicationActivated();

    // The files an account opened are its own: when another account signs in they are
    // set aside until that account signs in again, and a capture under way queues
    // nothing more (its edits are found again then), so that no edit of one account
    // goes to another's outbox. Files tracked before the first account are that one's.
    void followAccount(const QString& accountId);

    bool followsLifecycle() const { return m_followsLifecycle; }
    std::optional<OpenedSnapshot> snapshot(const QString& itemId) const;

Q_SIGNALS:
    // The first file was tracked: from now on returns to the foreground capture.
    void lifecycleFollowed();

private:
    enum class CaptureResult { Unchanged, Queued, Forgotten };

    QCoro::Task<int> runCapture();
    QCoro::Task<CaptureResult> captureOne(QString itemId, OpenedSnapshot snapshot);
    QCoro::Task<> queueConflictingEdit(DriveItem item, QJsonObject payload);
    void forget(const QString& itemId);

    LocalDriveRepository& m_repository;
    SyncJournalStore& m_journal;
    const Clock& m_clock;
    std::unique_ptr<FileHasher> m_hasher;
    struct TrackedFiles {
        QHash<QString, OpenedSnapshot> opened;
        QStringList order;
    };

    QHash<QString, OpenedSnapshot> m_opened;
    QStringList m_order; // item ids in the order of first registration
    QString m_account;
    QHash<QString, TrackedFiles> m_otherAccounts;
    bool m_followsLifecycle = false;
    SingleFlight<int> m_capture;
    LifetimeGuard m_guard;
};

} // namespace korvane
