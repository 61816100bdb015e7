/*
 * Fails both calls at the caller's co_await: the unreachable co_return makes each body a
 * coroutine, which keeps the exception in its task.
 */
#include "core/background/periodic_task_scheduler.h"

namespace korvane {

QCoro::Task<> UnavailablePeriodicTaskScheduler::initialize(EntryPoint)
{
    throw PeriodicTasksUnavailable();
    co_return;
}

QCoro::Task<> UnavailablePeriodicTaskScheduler::registerPeriodic(QString, std::chrono::minutes)
{
    throw PeriodicTasksUnavailable();
    co_return;
}

} // namespace korvane
