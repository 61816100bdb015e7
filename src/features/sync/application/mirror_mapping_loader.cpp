/*
 * Both steps write the shared MirrorState. loadFile assigns the whole mapping from the file and
 * offers the same entries to the journal; fillFromJournal then adds the paths still missing, plus
 * content hashes. loadFile therefore has to come first, or it would overwrite what the journal
 * gave. A std::exception in either is logged and not passed on, so the caller sees a normal
 * return.
 */
#include "features/sync/application/mirror_mapping_loader.h"

#include "data_engine/local_mirror_journal_store.h"
#include "features/sync/application/mirror_journal_queue.h"
#include "features/sync/application/mirror_state.h"
#include "features/sync/data/mapping_store.h"
#include "features/sync/domain/sync_log.h"

#include <QDateTime>
#include <QFileInfo>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace korvane {

MirrorMappingLoader::MirrorMappingLoader(Context context)
    : m_context(std::move(context))
{
}

QCoro::Task<> MirrorMappingLoader::loadFile(QString driveId, MappingStore& store)
{
    MirrorState& state = m_context.state;
    std::vector<std::pair<QString, QString>> legacy;
    try {
        const PathItemMap loaded = store.load();
        PathItemMap kept;
        QStringList outside;
        for (const auto& [path, itemId] : loaded.entries()) {
            if (m_context.insideSyncFolder(path))
                kept.set(path, itemId);
            else
                outside.append(path);
        }
        state.mapping = kept;
        // The mapping is rewritten only when something was dropped, and after the assignment
        // above, since saveMapping receives no mapping of its own.
        if (!outside.isEmpty()) {
            m_context.foundOutside(outside);
            m_context.saveMapping();
            for (const QString& path : outside)
                m_context.journalQueue.removePath(driveId, path);
        }
        for (const auto& entry : kept.entries())
            legacy.push_back(entry);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "chargement du fichier de mapping en echec:" << error.what();
    }
    // Also the way out after a failed load: the list is filled last, so a throw from load leaves
    // it empty and nothing is imported.
    if (legacy.empty())
        co_return;
    // Gives the import the state on disk: nullopt for a missing path, and size 0 for a folder,
    // whatever size the system reports for it.
    LocalPathProber probe = [](const QString& path) -> std::optional<LocalPathProbe> {
        const QFileInfo info(path);
        if (!info.exists())
            return std::nullopt;
        return LocalPathProbe { info.isDir(), info.lastModified().toMSecsSinceEpoch(), info.isDir() ? 0 : info.size() };
    };
    try {
        const int imported
            = co_await m_context.journal.importLegacyMappings(driveId, std::move(legacy), std::move(probe));
        Q_UNUSED(imported);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "import des mappings dans le journal en echec:" << error.what();
    }
}

QCoro::Task<> MirrorMappingLoader::fillFromJournal(QString driveId, StillWanted stillWanted)
{
    // Cleared before the wait, so a failed or abandoned read leaves no count, which differs from 0
    // for an empty journal.
    m_journalRows.reset();
    try {
        const std::vector<LocalMirrorRow> rows = co_await m_context.journal.allForDrive(driveId);
        if (!stillWanted())
            co_return;
        // Counts the rows as read, before filtering: 10 rows with 2 outside the folder give 10.
        m_journalRows = int(rows.size());
        MirrorState& state = m_context.state;
        QStringList outside;
        for (const LocalMirrorRow& row : rows) {
            if (!m_context.insideSyncFolder(row.localPath)) {
                outside.append(row.localPath);
                m_context.journalQueue.removePath(driveId, row.localPath);
                continue;
            }
            // On a clash the item id already in the mapping stays.
            if (!state.mapping.contains(row.localPath))
                state.mapping.set(row.localPath, row.itemId);
            // The version each file was last in step with, so that the first pull after a
            // start tells a stale copy from one edited while the engine was away.
            if (row.itemType == QLatin1String("file") && row.serverContentHash && !row.serverContentHash->isEmpty()
                && !state.contentHashes.contains(row.localPath))
                state.contentHashes.insert(row.localPath, row.serverContentHash);
        }
        if (!outside.isEmpty())
            m_context.foundOutside(outside);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "lecture du journal du miroir en echec:" << error.what();
    }
}

} // namespace korvane
