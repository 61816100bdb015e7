#pragma once

#include <string>

namespace korvane::cloud_files {

// A path as the simulated system keys its roots, placeholders and open files: separators of
// either kind as '/', lexically normal, without a trailing '/'.
std::string normalizeSimulatedPath(std::string text);
// The same for a UTF-16 path from the system's interface; a null path is the empty one.
std::string simulatedPathOf(const char16_t* path);

} // namespace korvane::cloud_files
