/*
 * Defines the mirror interface's virtual destructor out of line.
 */
#include "core/local_sync/local_sync_engine.h"

namespace korvane {

LocalSyncEngine::~LocalSyncEngine() = default;

} // namespace korvane
