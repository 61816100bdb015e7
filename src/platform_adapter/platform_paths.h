#pragma once

#include <QString>

namespace korvane {

// The standard per-user folders. Every path is absolute and has no trailing separator;
// callers create the folders they write into.
class PlatformPaths {
public:
    virtual ~PlatformPaths() = default;

    // The application's own files (database, mapping files, download cache).
    virtual QString applicationSupportDir() const = 0;
    // The per-user, per-machine data root (what LOCALAPPDATA names on Windows); callers
    // add their own "Korvane" folder below it.
    virtual QString localApplicationDataDir() const = 0;
    // The user's documents folder.
    virtual QString documentsDir() const = 0;
    // The user's home folder (USERPROFILE on Windows).
    virtual QString userProfileDir() const = 0;
    // Where the plain preferences file lives.
    virtual QString configDir() const = 0;
};

} // namespace korvane
