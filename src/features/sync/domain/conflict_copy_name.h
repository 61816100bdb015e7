#pragma once

#include <QString>
#include <optional>

namespace korvane {

class PathRules;

// Where the server version of a locally edited file is kept beside it:
// "Rapport.docx" with hash "0123456789abcd…" gives "Rapport (conflit 0123456789ab).docx".
class ConflictCopyName {
public:
    // The name, or nothing when the hash is empty or not hexadecimal: the hash comes
    // from the service and must not be able to add separators or dots to a local path.
    static std::optional<QString> forName(const QString& fileName, const QString& contentHash);
    // The same in the folder of localPath.
    static std::optional<QString> forPath(const PathRules& rules, const QString& localPath, const QString& contentHash);
    // Whether copyName is what forName gives for originalName and some hash.
    static bool isCopyOf(const QString& copyName, const QString& originalName);
};

} // namespace korvane
