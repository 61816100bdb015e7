/*
 * Maps a local path to a drive and item by searching the mapping files of the application support
 * directory. resolve first makes sure that the path lies in the sync folder, then gives each file
 * to scan until one knows the path. Both sides of a comparison go through normalized before
 * samePath sees them. A file that cannot be opened or parsed is passed over, and the search goes
 * on with the next.
 */
#include "features/sync/data/shell_share_resolver.h"

#include "core/local_sync/mapping_file_reader.h"
#include "features/sync/data/mapping_store.h"
#include "features/sync/domain/sync_log.h"
#include "platform_adapter/path_rules.h"

#include <QDir>
#include <QFile>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

ShellShareResolver::ShellShareResolver(const PathRules& rules, SyncRootSource syncRoot, QString applicationSupportDir)
    : m_rules(rules)
    , m_syncRoot(std::move(syncRoot))
    , m_applicationSupportDir(std::move(applicationSupportDir))
{
}

QString ShellShareResolver::normalized(const QString& path) const
{
    // An accented letter can be one character or a letter plus a combining mark; without composing
    // them first, the two spellings of one name would compare as different.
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
    // Calling an empty std::function throws, so a missing source is treated as having no sync
    // folder.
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
    // The empty string needs its own test: QDir takes it for the current directory, which would
    // exist and be searched.
    if (m_applicationSupportDir.isEmpty() || !directory.exists())
        return std::nullopt;
    // Unsorted means that, should two files know the same path, the one the system lists first
    // decides.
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
    // Parsing throws on malformed JSON; catching it here limits the damage to this one file.
    try {
        const std::optional<MappingFileText> text = readMappingFile(input.readAll());
        if (!text) {
            qCWarning(lcLocalSync) << "fichier de mapping illisible:" << file;
            return std::nullopt;
        }
        const QByteArray driveIdText = text->members.value(QStringLiteral("driveId"));
        if (driveIdText.isEmpty() || !text->mappings)
            return std::nullopt;
        // The member is still JSON text, so it is parsed to strip the quotes and resolve escapes.
        const nlohmann::ordered_json driveId = nlohmann::ordered_json::parse(driveIdText.constBegin(), driveIdText.constEnd());
        if (!driveId.is_string())
            return std::nullopt;
        const std::vector<std::pair<QString, QString>>& mappings = *text->mappings;
        for (auto entry = mappings.cbegin(); entry != mappings.cend(); ++entry) {
            if (!samePath(normalized(entry->first), normalizedPath))
                continue;
            // A path given twice stands at its first place with its last item, as a parsed
            // object holds it.
            QString itemId = entry->second;
            // With the pairs (a, 1), (b, 2), (a, 3), looking up a gives 3. Only an identical key
            // counts as a repeat; one that is equal merely after normalising does not replace the
            // item.
            for (auto later = entry + 1; later != mappings.cend(); ++later) {
                if (later->first == entry->first)
                    itemId = later->second;
            }
            // The file name keeps the caller's spelling, not the one recorded in the mapping.
            return ShellShareTarget { QString::fromStdString(driveId.get<std::string>()), itemId,
                m_rules.fileName(callerPath) };
        }
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "fichier de mapping illisible:" << file << error.what();
    }
    return std::nullopt;
}

} // namespace korvane
