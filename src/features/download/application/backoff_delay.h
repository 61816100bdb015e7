#pragma once

#include <QCoroTask>
#include <QObject>
#include <chrono>

namespace korvane {

// The wait between two attempts of a download. Tests give one of their own that
// records the waits against a manual clock and returns at once.
class BackoffDelay {
public:
    virtual ~BackoffDelay() = default;
    virtual QCoro::Task<> wait(std::chrono::milliseconds delay) = 0;
};

// Waits on a timer of the calling thread's event loop.
class TimerBackoffDelay final : public BackoffDelay {
public:
    QCoro::Task<> wait(std::chrono::milliseconds delay) override;
};

namespace detail {
// Fires once its timer ran out; awaited in place of QTimer's private signal.
class BackoffTicket : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void elapsed();
};
} // namespace detail

} // namespace korvane
