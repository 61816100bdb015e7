#pragma once

#include <QString>
#include <QStringList>

namespace korvane {

// Flags of the command line that are not launch intents; each counts anywhere in the list.
struct LaunchFlags {
    static inline const QString quit = QStringLiteral("--quit");
    static inline const QString uninstallCleanup = QStringLiteral("--uninstall-cleanup");
    static inline const QString keepFiles = QStringLiteral("--keep-files");

    static bool wantsUninstallCleanup(const QStringList& args) { return args.contains(uninstallCleanup); }
    static bool keepsFiles(const QStringList& args) { return args.contains(keepFiles); }
    static bool isQuitRequest(const QStringList& args) { return args.contains(quit); }
};

} // namespace korvane
