#pragma once

#include "features/sync/domain/shell_share_target.h"

#include <QString>
#include <functional>
#include <optional>

namespace korvane {

class PathRules;

// Finds the drive and item behind a path of the sync folder that Explorer handed over,
// in the mapping files the mirror writes, so it also works for a drive that is not the
// active one. Each call reads the files anew.
class ShellShareResolver {
public:
    using SyncRootSource = std::function<QString()>;

    ShellShareResolver(const PathRules& rules, SyncRootSource syncRoot, QString applicationSupportDir);

    // Nothing for a path outside the sync folder or not synchronised.
    std::optional<ShellShareTarget> resolve(const QString& localPath) const;
    // The folder itself or a path below it; false while there is no folder.
    bool insideSyncFolder(const QString& localPath) const;

private:
    // NFC, then the platform's separators and dot segments; letter case kept.
    QString normalized(const QString& path) const;
    bool samePath(const QString& normalizedA, const QString& normalizedB) const;
    std::optional<ShellShareTarget> scan(
        const QString& file, const QString& normalizedPath, const QString& callerPath) const;

    const PathRules& m_rules;
    SyncRootSource m_syncRoot;
    QString m_applicationSupportDir;
};

} // namespace korvane
