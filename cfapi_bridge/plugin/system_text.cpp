/*
 * Converts text between UTF-8 and UTF-16 and turns result codes into readable messages. Both
 * conversions call the system twice: once without an output buffer to learn the size, then again
 * to fill a string of exactly that size. A second count that differs from the first is treated as
 * failure.
 */
#include "plugin/system_text.h"

#include "platform/win32_api.h"

#include <cstdio>
#include <limits>

namespace korvane::virtual_files_windows {

using namespace cloud_files;

std::optional<std::u16string> Utf8ToWide(Win32Api& win32, const std::string& text)
{
    // The system call reports a zero length as an error, so without this an empty string would be
    // refused as if it were invalid.
    if (text.empty())
        return std::u16string();
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return std::nullopt;
    const int length = static_cast<int>(text.size());
    const int needed = win32.MultiByteToWideChar(kCodePageUtf8, kMbErrInvalidChars, text.data(), length, nullptr, 0);
    if (needed <= 0)
        return std::nullopt;
    // The length is passed explicitly, so no terminator is counted: the two bytes of "é" give a
    // needed of 1.
    std::u16string wide(static_cast<std::size_t>(needed), u'\0');
    if (win32.MultiByteToWideChar(kCodePageUtf8, kMbErrInvalidChars, text.data(), length, wide.data(), needed)
        != needed)
        return std::nullopt;
    return wide;
}

std::string WideToUtf8(Win32Api& win32, std::u16string_view text)
{
    // Failure and empty input both give an empty string, so callers can't tell them apart.
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {};
    const int length = static_cast<int>(text.size());
    const int needed = win32.WideCharToMultiByte(kCodePageUtf8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return {};
    std::string narrow(static_cast<std::size_t>(needed), '\0');
    if (win32.WideCharToMultiByte(kCodePageUtf8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr)
        != needed)
        return {};
    return narrow;
}

std::string DescribeHresult(Win32Api& win32, HResult code)
{
    char hex[16];
    // The unsigned cast prints the bit pattern: -2147024891 becomes 80070005.
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(static_cast<std::uint32_t>(code)));
    std::string description = std::string("HRESULT 0x") + hex;
    char16_t* buffer = nullptr;
    // With the allocate flag the system stores a pointer to its own memory here, hence the address
    // of buffer cast to a text pointer.
    const std::uint32_t length
        = win32.FormatMessageW(kFormatMessageFromSystem | kFormatMessageIgnoreInserts | kFormatMessageAllocateBuffer,
            nullptr, static_cast<std::uint32_t>(code), 0, reinterpret_cast<char16_t*>(&buffer), 0, nullptr);
    if (length > 0 && buffer) {
        std::u16string_view text(buffer, length);
        // System messages usually end in a line break, which would otherwise land in the
        // description.
        while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n'))
            text.remove_suffix(1);
        if (!text.empty())
            description += " - " + WideToUtf8(win32, text);
    }
    if (buffer)
        win32.LocalFree(buffer);
    return description;
}

} // namespace korvane::virtual_files_windows
