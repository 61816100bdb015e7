#pragma once

namespace korvane {

// What the sync engine is doing for the active drive.
enum class SyncMode { idle, syncing, error, offline };

} // namespace korvane
