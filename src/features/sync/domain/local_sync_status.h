#pragma once

#include <QMetaType>

namespace korvane {

// What the local mirror is doing, for the tray and the status bar. A pull that failed
// ends in error, not in synced: the folder may lag behind the service until the next
// pull succeeds.
enum class LocalSyncStatus { downloading, synced, uploading, error };

} // namespace korvane

Q_DECLARE_METATYPE(korvane::LocalSyncStatus)
