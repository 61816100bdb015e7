#pragma once

#include "core/local_sync/sync_folder_locations.h"
#include "features/sync/data/reveal_command.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

class Environment;
class PathRules;
class PlatformPaths;
class Preferences;
class ProcessRunner;
class WindowsContextMenuService;
class WindowsShellNamespaceService;

// Where the signed-in account's sync folder is: the folder stored for the account,
// else "Korvane" in the user's home. Nothing writes the stored folder; it is read,
// listed and removed (by the uninstall cleanup) only.
class LocalFolderService final : public SyncFolderLocations {
public:
    static inline const QString preferenceKey = QStringLiteral("korvane.local_sync_path");

    struct Services {
        Preferences& preferences;
        const PlatformPaths& paths;
        const Environment& environment;
        ProcessRunner& processes;
        WindowsShellNamespaceService& shellNamespace;
        WindowsContextMenuService& contextMenu;
        const PathRules& rules;
    };

    explicit LocalFolderService(Services services);

    void setAccountKey(std::optional<QString> accountKey);
    std::optional<QString> accountKey() const { return m_accountKey; }

    // "" while no account is bound.
    QString currentPath() const override;
    QString defaultPath() const override;
    // Creates the folder and registers it with Explorer; every step is best effort.
    QCoro::Task<> ensureExists();
    QCoro::Task<bool> revealInExplorer(QString path);
    static RevealCommand revealCommandFor(const QString& path);
    QCoro::Task<bool> openInExplorer();
    QCoro::Task<> clearStoredPathForActiveAccount() override;
    QCoro::Task<> clearAllStoredPaths() override;
    QStringList allStoredSyncPaths() const override;

private:
    std::optional<QString> applicationIcon() const;
    QStringList storedPathKeys() const;

    Services m_services;
    std::optional<QString> m_accountKey;
};

} // namespace korvane
