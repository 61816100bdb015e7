#include "features/sync/data/local_folder_service.h"

#include "core/explorer/windows_context_menu_service.h"
#include "core/explorer/windows_shell_namespace_service.h"
#include "features/sync/domain/sync_log.h"
#include "platform_adapter/environment.h"
#include "platform_adapter/path_rules.h"
#include "platform_adapter/platform_paths.h"
#include "platform_adapter/preferences.h"
#include "platform_adapter/process_runner.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <exception>

namespace korvane {

LocalFolderService::LocalFolderService(Services services)
    : m_services(services)
{
}

void LocalFolderService::setAccountKey(std::optional<QString> accountKey)
{
    m_accountKey = std::move(accountKey);
}

QString LocalFolderService::currentPath() const
{
    if (!m_accountKey)
        return {};
    const std::optional<QString> stored
        = m_services.preferences.getString(preferenceKey + QLatin1Char('.') + *m_accountKey);
    // A relative folder would follow the process's current folder around; it is
    // treated as not set.
    if (stored && !stored->isEmpty() && m_services.rules.isAbsolute(*stored))
        return *stored;
    return defaultPath();
}

QString LocalFolderService::defaultPath() const
{
    return m_services.rules.join(m_services.paths.userProfileDir(), QStringLiteral("Korvane"));
}

std::optional<QString> LocalFolderService::applicationIcon() const
{
    const PathRules& rules = m_services.rules;
    const QString executableDir = rules.parent(m_services.environment.executablePath());
    if (executableDir.isEmpty())
        return std::nullopt;
    const QString bundled = rules.normalize(
        rules.join(rules.join(executableDir, QStringLiteral("data")), QStringLiteral("app_icon.ico")));
    QString source = executableDir;
    for (const char* part : { "..", "..", "..", "..", "..", "windows", "runner", "resources", "app_icon.ico" })
        source = rules.join(source, QString::fromLatin1(part));
    for (const QString& candidate : { bundled, rules.normalize(source) }) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return std::nullopt;
}

QCoro::Task<> LocalFolderService::ensureExists()
{
    const QString path = currentPath();
    if (!m_accountKey || path.isEmpty())
        co_return;
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        qCWarning(lcLocalSync) << "dossier de synchronisation non cree:" << path;
    const std::optional<QString> icon = applicationIcon();
    const QString executable = m_services.environment.executablePath();
    try {
        const bool registered = co_await m_services.shellNamespace.registerEntry(path, icon);
        if (!registered)
            qCInfo(lcLocalSync) << "entree du volet de navigation non enregistree";
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "entree du volet de navigation en echec:" << error.what();
    }
    try {
        const bool registered = co_await m_services.contextMenu.registerVerbs(executable, path, icon);
        if (!registered)
            qCInfo(lcLocalSync) << "menu contextuel non enregistre";
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "menu contextuel en echec:" << error.what();
    }
}

RevealCommand LocalFolderService::revealCommandFor(const QString& path)
{
    return { QStringLiteral("explorer"), { QStringLiteral("/select,") + path } };
}

QCoro::Task<bool> LocalFolderService::revealInExplorer(QString path)
{
    if (path.isEmpty())
        co_return false;
    const RevealCommand command = revealCommandFor(path);
    const ProcessResult result = co_await m_services.processes.run(command.executable, command.arguments);
    co_return result.status != ProcessResult::Status::FailedToStart;
}

QCoro::Task<bool> LocalFolderService::openInExplorer()
{
    const QString path = currentPath();
    if (path.isEmpty())
        co_return false;
    // Only Explorer resolves the navigation-pane entry's class id; the file manager
    // standing in for it elsewhere opens folders by their path alone.
    bool byClassId = false;
#ifdef Q_OS_WIN
    const bool registered = co_await m_services.shellNamespace.isRegistered();
    byClassId = registered;
#endif
    const QString target = byClassId ? QStringLiteral("shell:::") + WindowsShellNamespaceService::classId : path;
    co_return m_services.processes.startDetached(QStringLiteral("explorer.exe"), { target });
}

QCoro::Task<> LocalFolderService::clearStoredPathForActiveAccount()
{
    if (m_accountKey)
        m_services.preferences.remove(preferenceKey + QLatin1Char('.') + *m_accountKey);
    co_return;
}

QStringList LocalFolderService::storedPathKeys() const
{
    QStringList keys;
    const QString prefix = preferenceKey + QLatin1Char('.');
    for (const QString& key : m_services.preferences.keys()) {
        if (key == preferenceKey || key.startsWith(prefix))
            keys.append(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

QCoro::Task<> LocalFolderService::clearAllStoredPaths()
{
    for (const QString& key : storedPathKeys())
        m_services.preferences.remove(key);
    co_return;
}

QStringList LocalFolderService::allStoredSyncPaths() const
{
    QStringList paths;
    for (const QString& key : storedPathKeys()) {
        const std::optional<QString> value = m_services.preferences.getString(key);
        if (value && !value->trimmed().isEmpty() && !paths.contains(*value))
            paths.append(*value);
    }
    return paths;
}

} // namespace korvane
