#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace korvane {

// A write refused because the disk is full (ENOSPC): its own failure, so that the mirror
// waits for space instead of fetching files only to throw them away.
class DiskFullError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes an unprivileged process may still write on the file system holding the
// path, measured at its nearest existing folder; none when that cannot be told.
std::optional<qint64> availableDiskBytes(const QString& path);

} // namespace korvane
