#pragma once

#include "features/files_on_demand/platform/virtual_files_platform.h"

namespace korvane {

// The default implementation over the method channel; it carries no operation in this system, so
// it never sends anything.
class MethodChannelVirtualFiles : public VirtualFilesPlatform { };

} // namespace korvane
