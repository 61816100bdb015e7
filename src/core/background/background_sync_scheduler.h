#pragma once

#include "core/background/periodic_task_scheduler.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>

namespace korvane {

// The periodic background sync as the platform's task scheduler would run it. Where
// the platform has no scheduler both calls fail, and start-up goes on without it.
class BackgroundSyncScheduler {
public:
    static inline const QString kTaskName = QStringLiteral("korvane.background_sync");
    static constexpr std::chrono::minutes kFrequency { 15 };

    // Without a scheduler, the platform's own (on this platform, none). The cycle is
    // what the scheduler's worker runs; without one a run reports failure.
    explicit BackgroundSyncScheduler(std::shared_ptr<PeriodicTaskScheduler> platform = {},
        PeriodicTaskScheduler::EntryPoint cycle = {});

    QCoro::Task<> initialize();
    QCoro::Task<> registerPeriodic();

private:
    std::shared_ptr<PeriodicTaskScheduler> m_platform;
    PeriodicTaskScheduler::EntryPoint m_cycle;
};

// Start-up's step: initialise, then register; any failure (no scheduler here) is logged
// and ends the step. True when the task was registered.
QCoro::Task<bool> startBackgroundSync(BackgroundSyncScheduler* scheduler);

} // namespace korvane
