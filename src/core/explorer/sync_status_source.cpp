/*
 * Gives SyncStatusSource its defaulted destructor, defined out of line.
 */
#include "core/explorer/sync_status_source.h"

namespace korvane {

SyncStatusSource::~SyncStatusSource() = default;

} // namespace korvane
