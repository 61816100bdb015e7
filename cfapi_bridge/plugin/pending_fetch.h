#pragma once

#include <cstdint>
#include <string>

namespace korvane::virtual_files_windows {

// One data request of the system, from its callback until the application answers it.
struct PendingFetch {
    std::int64_t requestId = 0;
    std::int64_t connectionKey = 0;
    std::int64_t transferKey = 0;
    std::int64_t requiredOffset = 0;
    std::int64_t requiredLength = 0;
    std::u16string path;
};

} // namespace korvane::virtual_files_windows
