#pragma once

#include <QObject>
#include <QTimer>

namespace korvane::test {

// A signal a test fires by hand to release coroutines waiting on it. (Awaiting Qt's
// private signals such as QTimer::timeout trips UBSan inside QCoro.)
class Gate : public QObject {
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
    // Opens on the next turn of the event loop.
    void openLater()
    {
        QTimer::singleShot(0, this, [this] { Q_EMIT opened(); });
    }
Q_SIGNALS:
    void opened();
};

} // namespace korvane::test
