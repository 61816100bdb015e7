#pragma once

#include <QString>
#include <stdexcept>

namespace korvane {

// A local file that cannot be found, opened or read.
class LocalFileError : public std::runtime_error {
public:
    LocalFileError(const QString& path, const QString& reason);
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace korvane
