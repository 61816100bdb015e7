/*
 * Answers both calls without awaiting anything, reading the path or using the bridge.
 */
#include "features/files_on_demand/application/files_on_demand_service.h"

namespace korvane {

QCoro::Task<bool> FilesOnDemandService::startForRoot(QString /*path*/)
{
    co_return false;
}

QCoro::Task<> FilesOnDemandService::stop()
{
    co_return;
}

} // namespace korvane
