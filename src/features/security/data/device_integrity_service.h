#pragma once

#include "features/security/domain/device_integrity.h"

#include <QCoroTask>

namespace korvane {

// Tells whether the device is compromised. This platform cannot tell, so the verdict is
// always unknown; a platform that can overrides check().
class DeviceIntegrityService {
public:
    virtual ~DeviceIntegrityService() = default;
    virtual QCoro::Task<DeviceIntegrity> check();
};

} // namespace korvane
