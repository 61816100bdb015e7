#pragma once

#include <QString>

namespace korvane {

inline constexpr const char* kDatabaseFileName = "korvane_files.sqlite";

// The database file: "korvane_files.sqlite" in the per-user application-support folder.
QString defaultDatabasePath();

} // namespace korvane
