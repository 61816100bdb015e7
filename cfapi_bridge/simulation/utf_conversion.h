#pragma once

#include <string>
#include <string_view>

namespace korvane::cloud_files {

// UTF-8 to UTF-16. Strict: false on any malformed sequence (overlong forms, surrogates, code points
// above U+10FFFF, truncation); lenient: each malformed byte becomes U+FFFD.
bool utf8ToUtf16(std::string_view text, bool strict, std::u16string& out);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);
// The text of a NUL-terminated UTF-16 string from the system's interface; null reads as empty.
std::u16string wideOrEmpty(const char16_t* text);

} // namespace korvane::cloud_files
