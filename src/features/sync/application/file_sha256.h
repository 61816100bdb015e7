#pragma once

#include <QString>
#include <optional>

namespace korvane {

// SHA-256 of a file's content, read in pieces, as lower-case hexadecimal.
class FileSha256 {
public:
    // Nothing when the file cannot be read.
    static std::optional<QString> of(const QString& path);
    // Case is ignored, as the service may send either.
    static bool matches(const QString& actual, const QString& expected);
};

} // namespace korvane
