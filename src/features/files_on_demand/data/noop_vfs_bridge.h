#pragma once

#include "features/files_on_demand/data/platform_vfs_bridge.h"

namespace korvane {

// The bridge that does nothing, so nothing reaches the plug-in library.
class NoopVfsBridge final : public PlatformVfsBridge { };

} // namespace korvane
