#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

namespace korvane {

class Clock;

// Paths the mirror itself is creating, writing, moving or deleting, so that the
// watcher does not send them back as local changes. An entry holds while the operation
// runs and for a grace period after it ended; expiry is read from the clock rather
// than kept by a timer per path.
class EchoSet {
public:
    // Size and modification time of the file at a path; absent when no file is there.
    // The mirror's own writes are recognised by it, so every step that records one
    // takes it the same way.
    static std::optional<std::pair<qint64, qint64>> fingerprintOf(const QString& path);
    static constexpr qint64 graceMs = 2000;

    explicit EchoSet(const Clock& clock);

    // Held until release() or remove().
    void hold(const QString& path);
    // Held for the grace period from now.
    void release(const QString& path);
    // The same, for a file the operation left with this size and modification time
    // (taken when it wrote the file, before a write of the user's could land).
    void release(const QString& path, std::optional<std::pair<qint64, qint64>> left);
    void remove(const QString& path);
    // The mirror moved the file at the path away (a conflict copy) and left the path to
    // its item, empty until the service's version comes down. The system may report
    // that move long after the grace period on a loaded machine; taken for the user's
    // deletion, it would delete the item on the service. So the path's removal stays the
    // mirror's own while nothing is there, until the mirror leaves a file there again
    // (release()) or the user puts something there (forgetVacated()).
    void vacated(const QString& path);
    void forgetVacated(const QString& path);
    void clear();
    bool contains(const QString& path) const;
    // Whether a change seen at the path is the mirror's own: while the operation runs,
    // or in the grace period as long as the file is still as the operation left it. A
    // user's edit made just after a download is the user's, not an echo.
    bool ownsChangeOf(const QString& path) const;
    // Whether a file's removal seen at the path is the mirror's own: while the operation
    // runs, or in the grace period when the operation left no file there (a move or a
    // deletion of the mirror) or the file is still there. A file the mirror wrote and
    // the user deleted a moment later is the user's deletion.
    bool ownsRemovalOf(const QString& path) const;

private:
    struct Entry {
        qint64 until = 0; // 0: until released
        // Size and modification time of the file when released; absent: no file then.
        std::optional<std::pair<qint64, qint64>> left;
    };
    // The path's entry while it holds (running, or in its grace period), else null.
    const Entry* heldEntry(const QString& path) const;

    const Clock& m_clock;
    QHash<QString, Entry> m_until;
    QSet<QString> m_vacated;
};

} // namespace korvane
