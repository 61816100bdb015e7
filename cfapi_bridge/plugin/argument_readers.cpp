/*
 * Looks up one named argument of a method call and checks its kind. A missing key and a value of
 * the wrong kind give the same answer, so handlers test only for the fallback.
 */
#include "plugin/argument_readers.h"

namespace korvane::virtual_files_windows {

namespace {

const embedder::EncodableValue* find(const embedder::EncodableMap& arguments, const char* key)
{
    // Keys are themselves typed values, so the name is wrapped as a string value before the
    // search.
    auto found = arguments.find(embedder::EncodableValue(std::string(key)));
    return found == arguments.end() ? nullptr : &found->second;
}

} // namespace

std::string GetStringArgument(const embedder::EncodableMap& arguments, const char* key)
{
    const auto* value = find(arguments, key);
    if (!value)
        return {};
    const auto* text = value->getIf<std::string>();
    return text ? *text : std::string();
}

std::optional<std::int64_t> FindIntegerArgument(const embedder::EncodableMap& arguments, const char* key)
{
    const auto* value = find(arguments, key);
    if (!value)
        return std::nullopt;
    // Both widths are tried, because the codec has separate types for 32-bit and 64-bit integers.
    if (const auto* wide = value->getIf<std::int64_t>())
        return *wide;
    if (const auto* narrow = value->getIf<std::int32_t>())
        return *narrow;
    return std::nullopt;
}

std::int64_t GetIntegerArgument(const embedder::EncodableMap& arguments, const char* key, std::int64_t fallback)
{
    return FindIntegerArgument(arguments, key).value_or(fallback);
}

const std::vector<std::uint8_t>* GetByteArrayArgument(const embedder::EncodableMap& arguments, const char* key)
{
    const auto* value = find(arguments, key);
    // Points into `arguments` and lives no longer than the map; an empty array is still non-null.
    return value ? value->getIf<std::vector<std::uint8_t>>() : nullptr;
}

} // namespace korvane::virtual_files_windows
