/*
 * Publishes the status of the mirrored paths as a JSON file under LOCALAPPDATA. publishSnapshot
 * repeats publishOnce while m_rerun asks for it; each pass gathers the mapping files, awaits the
 * provider's statuses, then replaces the status file. The list of paths gives the file its order,
 * since a QHash has none that can be relied on. After each wait the lifetime watch is tested
 * before any member is used.
 */
#include "services/explorer/shell_status_publisher.h"

#include "core/local_sync/mapping_file_reader.h"
#include "platform_adapter/environment.h"
#include "platform_adapter/path_rules.h"
#include "platform_adapter/platform_paths.h"
#include "services/explorer/explorer_log.h"
#include "services/explorer/shell_file_status.h"
#include "services/explorer/shell_status_provider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <nlohmann/json.hpp>

namespace korvane {

namespace {

using StatusJson = nlohmann::ordered_json;

// A file that cannot be opened or read as mappings adds nothing, and the others still count.
void addMappingsFrom(const QString& filePath, ShellStatusPublisher::Mappings& mappings)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    const std::optional<MappingFileText> text = readMappingFile(bytes);
    if (!text || !text->mappings)
        return;
    for (const auto& [path, itemId] : *text->mappings) {
        // A path met again keeps its first place in the list but takes the later item id, so the
        // list holds no path twice.
        if (!mappings.itemIds.contains(path))
            mappings.paths.append(path);
        mappings.itemIds.insert(path, itemId);
    }
}

} // namespace

ShellStatusPublisher::ShellStatusPublisher(
    std::unique_ptr<ShellStatusProvider> provider, const PlatformPaths& paths, const Environment& environment)
    : m_provider(std::move(provider))
    , m_paths(paths)
    , m_environment(environment)
{
}

// Defined here, where ShellStatusProvider is a complete type, as std::unique_ptr needs to delete
// it.
ShellStatusPublisher::~ShellStatusPublisher() = default;

std::optional<QString> ShellStatusPublisher::statusFilePath(const Environment& environment)
{
    const QString root = environment.variableOr(QStringLiteral("LOCALAPPDATA"));
    // A relative root would place the file under whatever the working directory happens to be.
    if (root.isEmpty() || !PathRules::native().isAbsolute(root))
        return std::nullopt;
    return QDir::cleanPath(root + QStringLiteral("/Korvane/shell_status.json"));
}

ShellStatusPublisher::Mappings ShellStatusPublisher::gatherMappings(const QString& folder)
{
    Mappings mappings;
    const QDir directory(folder);
    if (folder.isEmpty() || !directory.exists())
        return mappings;
    // Sorting by name decides which file wins for a shared path: sync_mappings_b.json is read
    // after sync_mappings_a.json, so its item id stays.
    const QFileInfoList entries = directory.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1String("sync_mappings_")) && name.endsWith(QLatin1String(".json")))
            addMappingsFrom(entry.filePath(), mappings);
    }
    return mappings;
}

QByteArray ShellStatusPublisher::statusFileContent(const QStringList& paths, const QHash<QString, QString>& statusNames)
{
    StatusJson statuses = StatusJson::object();
    // Added at the end without the look-up among the names before that the ordered
    // object's operator[] makes (a drive of 100,000 paths took half a minute); a path
    // given twice keeps its first place and its last status, as operator[] kept them.
    auto& members = statuses.get_ref<StatusJson::object_t&>();
    // Holds the index of each path in members rather than a pointer, which would dangle when the
    // vector grows.
    QHash<QString, std::size_t> placed;
    for (const QString& path : paths) {
        const QString name = statusNames.value(path);
        // Unknown paths are left out: for a synced and b unknown, the file holds
        // {"version":1,"statuses":{"a":"synced"}}.
        if (name.isEmpty() || name == shellFileStatusName(ShellFileStatus::unknown))
            continue;
        const auto found = placed.constFind(path);
        if (found != placed.constEnd()) {
            (members.begin() + std::ptrdiff_t(*found))->second = name.toStdString();
            continue;
        }
        placed.insert(path, members.size());
        // The qualified name reaches the underlying vector directly, so nothing here checks for
        // duplicate names; the placed look-up above must do it.
        members.Container::emplace_back(path.toStdString(), name.toStdString());
    }
    StatusJson document = StatusJson::object();
    document["version"] = 1;
    document["statuses"] = std::move(statuses);
    return QByteArray::fromStdString(document.dump());
}

QCoro::Task<bool> ShellStatusPublisher::publishSnapshot()
{
    // When begin() refuses, this call returns false at once and publishes nothing itself.
    if (!m_rerun.begin())
        co_return false;
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    bool written = false;
    do {
        try {
            written = co_await publishOnce();
        } catch (...) {
            // Best effort, silent: the file stays as it was.
            written = false;
        }
        // Must come before again(), which reads a member that is gone if the publisher was
        // destroyed during the wait.
        if (!alive)
            co_return false;
    } while (m_rerun.again());
    // The answer is that of the last pass: a failure followed by a successful rerun gives true.
    co_return written;
}

QCoro::Task<bool> ShellStatusPublisher::publishOnce()
{
    const std::optional<QString> target = statusFilePath(m_environment);
    if (!target) {
        if (!m_missingFolderLogged) {
            // The flag limits the warning to once per publisher, however often publishing is
            // tried.
            m_missingFolderLogged = true;
            qCWarning(lcExplorer) << "Statut Explorer non publié : LOCALAPPDATA n'est pas un dossier absolu";
        }
        co_return false;
    }
    const Mappings mappings = gatherMappings(m_paths.applicationSupportDir());
    // With no mapped path it stops before the target is opened, so an existing status file keeps
    // its content.
    if (mappings.paths.isEmpty())
        co_return false;

    const LifetimeGuard::Watch alive = m_lifetime.watch();
    QHash<QString, QString> itemIds = mappings.itemIds;
    const QHash<QString, ShellFileStatus> statuses = co_await m_provider->snapshot(std::move(itemIds));
    if (!alive)
        co_return false;
    QHash<QString, QString> names;
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it)
        names.insert(it.key(), shellFileStatusName(it.value()));

    if (!QDir().mkpath(QFileInfo(*target).absolutePath()))
        co_return false;
    // QSaveFile writes to a temporary file that takes the target's place only at commit(), so a
    // reader does not meet a half-written document and an early return leaves the earlier file
    // intact.
    QSaveFile file(*target);
    if (!file.open(QIODevice::WriteOnly))
        co_return false;
    const QByteArray content = statusFileContent(mappings.paths, names);
    // A short write counts as a failure and returns before commit().
    if (file.write(content) != content.size())
        co_return false;
    co_return file.commit();
}

} // namespace korvane
