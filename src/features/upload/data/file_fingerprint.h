#pragma once

#include <QString>
#include <optional>

namespace korvane {

// What tells one version of a local file from the next without reading it: its size
// and last modification time.
struct FileFingerprint {
    qint64 size = 0;
    qint64 modifiedMsecs = 0;

    // None when the path is not a readable regular file. Thread-safe.
    static std::optional<FileFingerprint> of(const QString& path);
    bool operator==(const FileFingerprint&) const = default;
};

} // namespace korvane
