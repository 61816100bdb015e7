/*
 * Runs the antivirus requests as coroutines and publishes each step as a new state. A load goes
 * from loading to loaded or error, while an action keeps the loaded details, marks them busy and
 * returns its failure to the caller. Since the holder may be destroyed during a request, each
 * coroutine takes a lifetime watch before it waits and checks it before publishing.
 */
#include "features/admin/application/antivirus_cubits.h"

#include "features/admin/application/admin_log.h"
#include "features/admin/data/admin_antivirus_datasource.h"

#include <exception>

namespace korvane {

AntivirusMetricsCubit::AntivirusMetricsCubit(AdminAntivirusDatasource& remote, QObject* parent)
    : StateHolder<AntivirusMetricsState>(AntivirusMetricsInitial {}, parent)
    , m_remote(remote)
{
}

QCoro::Task<> AntivirusMetricsCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    publish(AntivirusMetricsLoading {});
    std::exception_ptr error;
    try {
        const AntivirusMetrics metrics = co_await m_remote.metrics();
        if (alive)
            publish(AntivirusMetricsLoaded { metrics });
    } catch (...) {
        error = std::current_exception();
    }
    // Nothing is left to do after a success, and a destroyed holder must not be touched.
    if (!alive || !error)
        co_return;
    const Failure failure = adminFailureOf(error, "antivirus metrics load failed");
    publish(AntivirusMetricsError { failure });
}

QuarantineDetailsCubit::QuarantineDetailsCubit(AdminAntivirusDatasource& remote, QObject* parent)
    : StateHolder<QuarantineDetailsState>(QuarantineDetailsInitial {}, parent)
    , m_remote(remote)
{
}

QCoro::Task<> QuarantineDetailsCubit::load(QString itemId)
{
    const LifetimeGuard::Watch alive = watch();
    // Kept before the request starts, as later actions take their target from here.
    m_itemId = itemId;
    publish(QuarantineDetailsLoading {});
    std::exception_ptr error;
    try {
        const ScanDetails details = co_await m_remote.details(itemId);
        if (alive)
            publish(QuarantineDetailsLoaded { details, false });
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive || !error)
        co_return;
    const Failure failure = adminFailureOf(error, "quarantine details load failed");
    publish(QuarantineDetailsError { failure });
}

QCoro::Task<std::optional<Failure>> QuarantineDetailsCubit::rescan()
{
    return runAction(Action::rescan);
}

QCoro::Task<std::optional<Failure>> QuarantineDetailsCubit::release()
{
    return runAction(Action::release);
}

QCoro::Task<std::optional<Failure>> QuarantineDetailsCubit::runAction(Action action)
{
    const QuarantineDetailsLoaded* loaded = as<QuarantineDetailsLoaded>();
    // Refuses before any state changes, so a second press sends no second request.
    if (!loaded || m_itemId.isEmpty() || loaded->busy)
        co_return std::nullopt;
    const LifetimeGuard::Watch alive = watch();
    // A local copy, as another load may change the member while this action waits.
    const QString itemId = m_itemId;
    publish(QuarantineDetailsLoaded { loaded->details, true });
    std::exception_ptr error;
    try {
        if (action == Action::rescan)
            co_await m_remote.rescan(itemId);
        else
            co_await m_remote.release(itemId);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error)
        co_return std::nullopt;
    const Failure failure = adminFailureOf(error, "quarantine action failed");
    if (alive) {
        // The state is read again because a load may have replaced it during the wait; if nothing
        // is loaded now, it is left alone.
        if (const QuarantineDetailsLoaded* current = as<QuarantineDetailsLoaded>())
            publish(QuarantineDetailsLoaded { current->details, false });
    }
    // Returned even when the holder is gone, since the caller may still be waiting.
    co_return failure;
}

} // namespace korvane

#include "moc_antivirus_cubits.cpp"
