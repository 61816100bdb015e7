#pragma once

#include "platform/cloud_files_types.h"

#include <optional>
#include <string>
#include <string_view>

namespace korvane::cloud_files {
class Win32Api;
}

namespace korvane::virtual_files_windows {

// UTF-8 from the channel to the system's UTF-16. Refuses (nullopt) text that is not valid UTF-8 or
// too long for the system, rather than letting the system substitute characters.
std::optional<std::u16string> Utf8ToWide(cloud_files::Win32Api& win32, const std::string& text);
// The system's UTF-16 back to UTF-8 for the channel.
std::string WideToUtf8(cloud_files::Win32Api& win32, std::u16string_view text);
// "HRESULT 0x<hex>", followed by " - " and the system's text of the code when it has one.
std::string DescribeHresult(cloud_files::Win32Api& win32, cloud_files::HResult code);

} // namespace korvane::virtual_files_windows
