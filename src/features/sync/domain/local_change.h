#pragma once

#include <QString>

namespace korvane {

enum class LocalChangeType { created, modified, removed };

QString localChangeTypeName(LocalChangeType type);

// One change of the sync folder as the watcher publishes it, after filtering and
// debouncing: the path is absolute.
struct LocalChange {
    LocalChangeType type = LocalChangeType::created;
    QString path;
    bool isDirectory = false;

    // "LocalChange(created /x/a.txt)", with " [dir]" before the closing parenthesis for
    // a directory.
    QString toString() const;

    bool operator==(const LocalChange&) const = default;
};

} // namespace korvane
