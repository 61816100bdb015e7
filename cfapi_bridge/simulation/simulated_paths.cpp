/*
 * Reduces paths of either separator style to one canonical string, so that lookups by plain string
 * equality agree.
 */
#include "simulation/simulated_paths.h"

#include "simulation/utf_conversion.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace korvane::cloud_files {

std::string normalizeSimulatedPath(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    std::string normal = std::filesystem::path(text).lexically_normal().string();
    // The size test keeps a lone "/" from shrinking to the empty path.
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

std::string simulatedPathOf(const char16_t* path)
{
    return normalizeSimulatedPath(utf16ToUtf8(path ? std::u16string_view(path) : std::u16string_view()));
}

} // namespace korvane::cloud_files
