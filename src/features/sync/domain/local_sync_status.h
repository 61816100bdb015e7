#pragma once

#include <QMetaType>

namespace korvane {

// What the local mirror is doing, for the tray and the status bar.
enum class LocalSyncStatus { downloading, synced, uploading };

} // namespace korvane

Q_DECLARE_METATYPE(korvane::LocalSyncStatus)
