#pragma once

#include "features/sync/domain/local_change.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace korvane {

struct DriveItem;
struct LocalChangeContext;

// Holds back the changes that may still pair up or settle: a removal waits for a
// creation (and the reverse) to form one move or rename, a file being written waits until
// its size and time hold still. Says whether a creation and a removal are the same item.
// What comes due goes to the owner's callbacks.
class LocalChangePairing {
public:
    struct PendingRemove {
        LocalChange change;
        QString itemId;
        std::shared_ptr<QTimer> timer;
    };
    struct PendingCreate {
        LocalChange change;
        std::optional<qint64> size;
        std::optional<qint64> mtimeMs;
        std::shared_ptr<QTimer> timer;
    };
    struct Delays {
        std::chrono::milliseconds pairingWindow;
        std::chrono::milliseconds stabilityDelay;
    };
    struct Due {
        // A creation that nothing removed paired with, written and holding still.
        std::function<void(const LocalChange& created)> create;
        // A removal that no creation paired with.
        std::function<void(const LocalChange& removed)> remove;
        // A modified file that holds still.
        std::function<void(const LocalChange& modified)> settled;
    };

    // The timers fire within timerContext, never after it.
    LocalChangePairing(const LocalChangeContext& context, Delays delays, QObject* timerContext, Due due);

    // Takes the pending removal of a file at the path, if any.
    bool takeFileRemovalAt(const QString& path);
    // A creation pending at the path waits anew (its file is still being written).
    bool restartCreateAt(const QString& path);
    void bufferCreate(const LocalChange& change);
    void bufferRemove(const LocalChange& change, const QString& itemId);
    void settleThenUpdate(const LocalChange& change);
    void stopSettling(const QString& path) { m_settling.remove(path); }
    const QList<PendingCreate>& creates() const { return m_pendingCreates; }
    const QList<PendingRemove>& removes() const { return m_pendingRemoves; }
    // Takes the pending change of that wait, if still pending.
    bool takeCreate(const PendingCreate& pending);
    bool takeRemove(const PendingRemove& pending);
    // The removals still pending below a folder that moved follow it.
    void followFolderMove(const QString& oldPrefix, const QString& newPrefix);
    bool tracks(const QString& path) const;
    bool isEmpty() const;
    void clear();

    // Whether the created path may be the removed item under its new name or place.
    QCoro::Task<bool> isPlausibleMove(LocalChange created, LocalChange removed, QString itemId);

private:
    void onCreateDue(const QString& path);
    void onRemoveDue(const QTimer* due);
    void onSettleDue(const QString& path);
    bool holdsFolderContent(const QString& createdPath, const QString& removedPath) const;
    static bool holdsItemBytes(const QString& path, const DriveItem& item, const std::optional<QString>& knownHere);

    const LocalChangeContext& m_context;
    Delays m_delays;
    QObject* m_timerContext;
    Due m_due;
    QList<PendingRemove> m_pendingRemoves; // in the order added
    QList<PendingCreate> m_pendingCreates;
    // Files modified but not yet stable: the size and time seen when the wait began.
    QHash<QString, PendingCreate> m_settling;
};

} // namespace korvane
