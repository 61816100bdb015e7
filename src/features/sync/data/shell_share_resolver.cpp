#include "features/sync/data/shell_share_resolver.h"

#include "features/sync/data/mapping_store.h"
#include "features/sync/domain/sync_log.h"
#include "platform_adapter/path_rules.h"

#include <QDir>
#include <QFile>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>

namespace korvane {

ShellShareResolver::ShellShareResolver(const PathRules& rules, SyncRootSource syncRoot, QString applicationSupportDir)
    : m_rules(rules)
    , m_syncRoot(std::move(syncRoot))
    , m_applicationSupportDir(std::move(applicationSupportDir))
{
}

QString ShellShareResolver::normalized(const QString& path) const
{
    return m_rules.normalize(path.normalized(QString::NormalizationForm_C));
}

bool ShellShareResolver::samePath(const QString& normalizedA, const QString& normalizedB) const
{
    // Letter case as the file system takes it: where "Report.txt" and "report.txt" are two
    // files, sharing or revoking one must never reach the other.
    return normalizedA.compare(normalizedB, m_rules.caseSensitivity()) == 0;
}

bool ShellShareResolver::insideSyncFolder(const QString& localPath) const
{
    const QString target = normalized(localPath);
    const QString syncRoot = m_syncRoot ? m_syncRoot() : QString();
    if (syncRoot.trimmed().isEmpty())
        return false;
    const QString root = normalized(syncRoot);
    if (!samePath(target, root) && !m_rules.isInside(target, root)) {
        qCInfo(lcLocalSync) << "chemin hors du dossier de synchronisation refuse";
        return false;
    }
    return true;
}

std::optional<ShellShareTarget> ShellShareResolver::resolve(const QString& localPath) const
{
    if (!insideSyncFolder(localPath))
        return std::nullopt;
    const QString target = normalized(localPath);
    const QDir directory(m_applicationSupportDir);
    if (m_applicationSupportDir.isEmpty() || !directory.exists())
        return std::nullopt;
    const QStringList files = directory.entryList(
        { MappingStore::filePrefix + QLatin1Char('*') + MappingStore::fileSuffix }, QDir::Files, QDir::Unsorted);
    for (const QString& name : files) {
        std::optional<ShellShareTarget> found = scan(directory.filePath(name), target, localPath);
        if (found)
            return found;
    }
    return std::nullopt;
}

std::optional<ShellShareTarget> ShellShareResolver::scan(
    const QString& file, const QString& normalizedPath, const QString& callerPath) const
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        const nlohmann::ordered_json document = nlohmann::ordered_json::parse(input.readAll().toStdString());
        if (!document.is_object())
            return std::nullopt;
        const auto driveId = document.find("driveId");
        const auto mappings = document.find("mappings");
        if (driveId == document.end() || !driveId->is_string() || mappings == document.end() || !mappings->is_object())
            return std::nullopt;
        for (const auto& [path, itemId] : mappings->items()) {
            if (!itemId.is_string() || !samePath(normalized(QString::fromStdString(path)), normalizedPath))
                continue;
            return ShellShareTarget { QString::fromStdString(driveId->get<std::string>()),
                QString::fromStdString(itemId.get<std::string>()), m_rules.fileName(callerPath) };
        }
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "fichier de mapping illisible:" << file << error.what();
    }
    return std::nullopt;
}

} // namespace korvane
