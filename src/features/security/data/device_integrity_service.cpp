/*
 * Completes immediately with the unknown verdict, without inspecting anything.
 */
#include "features/security/data/device_integrity_service.h"

namespace korvane {

QCoro::Task<DeviceIntegrity> DeviceIntegrityService::check()
{
    co_return DeviceIntegrity::unknown;
}

} // namespace korvane
