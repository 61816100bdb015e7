#pragma once

#include <QString>

namespace korvane {

// File systems bound a name in bytes (255 on Linux and macOS), not in characters: 120
// characters of Chinese or Japanese take 360 bytes of UTF-8. A name from outside is cut
// to a budget of UTF-8 bytes, never splitting a character encoded on two code units.

// The longest beginning of `text` whose UTF-8 form holds at most `maxBytes` bytes.
QString leftUtf8Bytes(const QString& text, qsizetype maxBytes);

// `name` within `maxBytes` bytes of UTF-8: as it is when it fits; else its stem is cut
// and an extension of up to 16 characters after the last dot is kept, so that the file
// still opens with the same program; else the whole name is cut. Trailing dots and
// blanks left by a cut are dropped.
QString fileNameWithinUtf8Bytes(const QString& name, qsizetype maxBytes);

} // namespace korvane
