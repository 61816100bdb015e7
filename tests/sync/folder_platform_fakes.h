#pragma once

#include "features/sync/data/local_folder_service.h"
#include "platform_adapter/fake_environment.h"
#include "platform_adapter/fake_platform_paths.h"
#include "platform_adapter/fake_process_runner.h"
#include "platform_adapter/in_memory_preferences.h"
#include "platform_adapter/path_rules.h"
#include "services/explorer/windows_context_menu_service.h"
#include "services/explorer/windows_shell_namespace_service.h"

#include <QDir>
#include <QString>
#include <memory>

namespace korvane::test {

// The platform a sync folder service stands on, all fakes rooted in the given folder, so
// that a test's folder never reaches the real home, preferences or shell.
struct FolderPlatformFakes {
    explicit FolderPlatformFakes(const QString& rootDir)
        : paths(rootDir)
    {
    }

    LocalFolderService::Services folderServices()
    {
        return { preferences, paths, environment, processes, shellNamespace, contextMenu, PathRules::native() };
    }

    // The folder service of the account the fake service knows, its sync folder made.
    std::unique_ptr<LocalFolderService> makeAccountFolders()
    {
        auto folders = std::make_unique<LocalFolderService>(folderServices());
        folders->setAccountKey(QStringLiteral("user-1"));
        QDir().mkpath(folders->currentPath());
        return folders;
    }

    FakePlatformPaths paths;
    InMemoryPreferences preferences;
    FakeEnvironment environment;
    FakeProcessRunner processes;
    WindowsShellNamespaceService shellNamespace { processes };
    WindowsContextMenuService contextMenu { processes };
};

} // namespace korvane::test
