#pragma once

#include <QString>

namespace korvane {

// The badge Explorer shows on one path of the sync folder.
enum class ShellFileStatus { synced, syncing, error, shared, unknown };

// "synced", "syncing", "error", "shared" or "unknown": the names of the status file.
QString shellFileStatusName(ShellFileStatus status);

} // namespace korvane
