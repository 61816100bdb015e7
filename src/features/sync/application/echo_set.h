#pragma once

#include <QHash>
#include <QString>

namespace korvane {

class Clock;

// Paths the mirror itself is creating, writing, moving or deleting, so that the
// watcher does not send them back as local changes. An entry holds while the operation
// runs and for a grace period after it ended; expiry is read from the clock rather
// than kept by a timer per path.
class EchoSet {
public:
    static constexpr qint64 graceMs = 2000;

    explicit EchoSet(const Clock& clock);

    // Held until release() or remove().
    void hold(const QString& path);
    // Held for the grace period from now.
    void release(const QString& path);
    void remove(const QString& path);
    void clear();
    bool contains(const QString& path) const;

private:
    const Clock& m_clock;
    QHash<QString, qint64> m_until; // 0: until released
};

} // namespace korvane
