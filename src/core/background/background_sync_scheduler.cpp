/*
 * Passes the two start-up calls on to a platform scheduler. The constructor replaces a missing
 * scheduler with one whose calls throw, and a missing cycle with one that returns false, so later
 * code needs no null checks.
 */
#include "core/background/background_sync_scheduler.h"

#include <QLoggingCategory>
#include <exception>

Q_LOGGING_CATEGORY(lcBackgroundScheduler, "korvane.background_sync.scheduler")

namespace korvane {

namespace {

QCoro::Task<bool> noBackgroundCycle()
{
    co_return false;
}

} // namespace

BackgroundSyncScheduler::BackgroundSyncScheduler(
    std::shared_ptr<PeriodicTaskScheduler> platform, PeriodicTaskScheduler::EntryPoint cycle)
    : m_platform(platform ? std::move(platform) : std::make_shared<UnavailablePeriodicTaskScheduler>())
    , m_cycle(cycle ? std::move(cycle) : PeriodicTaskScheduler::EntryPoint(&noBackgroundCycle))
{
}

QCoro::Task<> BackgroundSyncScheduler::initialize()
{
    co_await m_platform->initialize(m_cycle);
}

QCoro::Task<> BackgroundSyncScheduler::registerPeriodic()
{
    co_await m_platform->registerPeriodic(kTaskName, kFrequency);
}

QCoro::Task<bool> startBackgroundSync(BackgroundSyncScheduler* scheduler)
{
    if (!scheduler)
        co_return false;
    try {
        co_await scheduler->initialize();
        // Runs only if initialize() succeeded, since the scheduler needs its entry point before a
        // task is registered. An exception from either call ends in the handler below.
        co_await scheduler->registerPeriodic();
    } catch (const std::exception& error) {
        qCInfo(lcBackgroundScheduler) << "synchronisation en arriere-plan non enregistree:" << error.what();
        co_return false;
    }
    co_return true;
}

} // namespace korvane
