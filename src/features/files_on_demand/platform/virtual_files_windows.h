#pragma once

#include "features/files_on_demand/platform/virtual_files_platform.h"

namespace korvane {

// The Windows implementation, installed by the start-up plug-in registration; no operation in
// this system.
class VirtualFilesWindows : public VirtualFilesPlatform {
public:
    // Installs a new VirtualFilesWindows as VirtualFilesPlatform::instance().
    static void registerWith();
};

} // namespace korvane
