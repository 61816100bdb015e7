#pragma once

#include <QString>
#include <stdexcept>

namespace korvane {

// The local file changed (size, content or modification time) while it was being read
// for an upload: what was read no longer belongs to one version of the file, so nothing
// of it may complete an upload. Retrying sends the file as it is then.
class FileChangedError : public std::runtime_error {
public:
    static inline const QString code = QStringLiteral("FILE_CHANGED");

    FileChangedError();
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace korvane
