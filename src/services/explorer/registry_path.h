#pragma once

#include <QString>
#include <optional>

namespace korvane {

// A file-system path as the registry receives it: "." and ".." resolved, separators
// made single backslashes, no trailing one. Nothing for a path that is empty or
// relative, or that holds a double quote or a control character: the values embed
// paths between double quotes, which such a path would end early.
std::optional<QString> registryPath(const QString& path);

} // namespace korvane
