/*
 * Awaits a verdict from the service, publishes it with the dismissed flag cleared, and lets
 * dismissBanner() set that flag on the same state.
 */
#include "features/security/application/device_integrity_cubit.h"

#include "core/common/lifetime_guard.h"
#include "features/security/data/device_integrity_service.h"

namespace korvane {

DeviceIntegrityCubit::DeviceIntegrityCubit(DeviceIntegrityService& service, QObject* parent)
    : StateHolder<DeviceIntegrityState>(DeviceIntegrityState {}, parent)
    , m_service(service)
{
}

QCoro::Task<> DeviceIntegrityCubit::bootstrap()
{
    const LifetimeGuard::Watch alive = watch();
    const DeviceIntegrity verdict = co_await m_service.check();
    // The holder may be gone when the check ends; the verdict is then dropped.
    if (!alive)
        co_return;
    publish(DeviceIntegrityState { verdict, false });
}

void DeviceIntegrityCubit::dismissBanner()
{
    if (state().shouldShowBanner())
        publish(state().withDismissed(true));
}

} // namespace korvane

#include "moc_device_integrity_cubit.cpp"
