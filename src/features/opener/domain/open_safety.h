#pragma once

#include <QString>

namespace korvane {

// Whether handing a local file to the system's "open" could run it instead of showing
// it: a file marked executable, a launcher entry, a script or a program, on this system
// or on the others the files travel to. A shared drive carries files from other people,
// so opening one must never start a program.
class OpenSafety {
public:
    // False when the file cannot be read: what cannot be checked is not opened either.
    static bool isSafeToOpen(const QString& path);

    // The name alone: an extension of a program, a script or a launcher.
    static bool hasRunnableExtension(const QString& fileName);
};

} // namespace korvane
