/*
 * Holds the signal class's out-of-line destructor and compiles its moc output.
 */
#include "services/explorer/sync_status_source.h"

namespace korvane {

SyncStatusSource::~SyncStatusSource() = default;

} // namespace korvane

#include "moc_sync_status_source.cpp"
