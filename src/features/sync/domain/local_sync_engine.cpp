/*
 * Gives the abstract engine's virtual destructor its one out-of-line definition.
 */
#include "features/sync/domain/local_sync_engine.h"

namespace korvane {

LocalSyncEngine::~LocalSyncEngine() = default;

} // namespace korvane
