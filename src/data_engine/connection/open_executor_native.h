#pragma once

#include <QString>

namespace korvane {

class PlatformPaths;

inline constexpr const char* kDatabaseFileName = "korvane_files.sqlite";

// The database file: "korvane_files.sqlite" in the per-user application-support folder.
// The folder is created, with its parents, when the database first opens.
QString databasePath(const PlatformPaths& paths);

} // namespace korvane
