#pragma once

namespace korvane {

// What the tray icon shows of the transfers, in order.
enum class TraySyncState { idle, syncing, error };

} // namespace korvane
