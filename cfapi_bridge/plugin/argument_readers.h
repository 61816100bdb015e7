#pragma once

#include "embedder/encodable_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane::virtual_files_windows {

// The value of `key` when it is a string, else "" (absent, null or another kind).
std::string GetStringArgument(const embedder::EncodableMap& arguments, const char* key);
// A 32- or 64-bit integer widened to 64 bits; anything else reads as `fallback`.
std::int64_t GetIntegerArgument(const embedder::EncodableMap& arguments, const char* key, std::int64_t fallback);
// Present only when the value is an integer of either width.
std::optional<std::int64_t> FindIntegerArgument(const embedder::EncodableMap& arguments, const char* key);
// Only the codec's unsigned 8-bit array counts; null otherwise.
const std::vector<std::uint8_t>* GetByteArrayArgument(const embedder::EncodableMap& arguments, const char* key);

} // namespace korvane::virtual_files_windows
