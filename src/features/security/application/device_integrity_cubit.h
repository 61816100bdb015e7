#pragma once

#include "core/common/state_holder.h"
#include "features/security/domain/device_integrity.h"

#include <QCoroTask>

namespace korvane {

class DeviceIntegrityService;

// Holds the last verdict on the device and whether the user closed its banner.
class DeviceIntegrityCubit : public StateHolder<DeviceIntegrityState> {
    Q_OBJECT
public:
    explicit DeviceIntegrityCubit(DeviceIntegrityService& service, QObject* parent = nullptr);

    // Runs a new check; its verdict shows the banner again.
    QCoro::Task<> bootstrap();
    // Hides the banner until the next check.
    void dismissBanner();

private:
    DeviceIntegrityService& m_service;
};

} // namespace korvane
