#pragma once

#include <QObject>

namespace korvane::internal {

// A public signal to await while a QProcess runs (the process's own signals fire in
// several orders depending on how it ends).
class ProcessWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isDone() const { return m_done; }
    bool failedToStart = false;
    bool timedOut = false;

    void markDone()
    {
        if (m_done)
            return;
        m_done = true;
        Q_EMIT done();
    }

Q_SIGNALS:
    void done();

private:
    bool m_done = false;
};

} // namespace korvane::internal
