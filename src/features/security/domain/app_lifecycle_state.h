#pragma once

namespace korvane {

// Where the application stands towards the user: in the foreground (resumed), leaving it
// (inactive, hidden, paused) or gone (detached).
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

} // namespace korvane
