#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <stdexcept>

namespace korvane {

// The platform's facility for periodic tasks run in a background worker: started once
// with the entry point the worker calls (true when a run succeeded), then asked to run
// a named task periodically. Either call throws where the platform has none.
class PeriodicTaskScheduler {
public:
    using EntryPoint = std::function<QCoro::Task<bool>()>;

    virtual ~PeriodicTaskScheduler() = default;
    virtual QCoro::Task<> initialize(EntryPoint entryPoint) = 0;
    virtual QCoro::Task<> registerPeriodic(QString taskName, std::chrono::minutes frequency) = 0;
};

class PeriodicTasksUnavailable : public std::runtime_error {
public:
    PeriodicTasksUnavailable()
        : std::runtime_error("no periodic task scheduler on this platform")
    {
    }
};

// This platform's answer: there is no periodic-task facility, so both calls fail.
class UnavailablePeriodicTaskScheduler final : public PeriodicTaskScheduler {
public:
    QCoro::Task<> initialize(EntryPoint entryPoint) override;
    QCoro::Task<> registerPeriodic(QString taskName, std::chrono::minutes frequency) override;
};

} // namespace korvane
