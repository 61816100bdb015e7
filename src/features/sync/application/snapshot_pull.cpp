#include "features/sync/application/snapshot_pull.h"

#include "core/common/clock.h"
#include "core/common/disk_space.h"
#include "core/common/file_hasher.h"
#include "data_engine/local_drive_repository.h"
#include "features/files/data/files_remote_datasource.h"
#include "features/sync/application/mirror_downloader.h"
#include "features/sync/application/mirror_journal_queue.h"
#include "features/sync/application/mirror_path_guard.h"
#include "features/sync/application/mirror_state.h"
#include "features/sync/domain/local_name_safety.h"
#include "features/sync/domain/path_item_map.h"
#include "features/sync/domain/sync_log.h"
#include "features/sync/domain/unmaterializable_reason.h"
#include "platform_adapter/path_rules.h"
#include "shared_models/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace korvane {

namespace {

// Why the item cannot be written at the path, when it cannot. A file first lands under
// its partial download's name, the longest the mirror gives it, so that one is measured:
// refused there, it would be asked for again at every pull.
std::optional<UnmaterializableReason> pullUnwritableReason(const DriveItemDto& item, const QString& path)
{
    // The service keeps such a file from its users; a copy on disk would hand it out
    // anyway, to any program of the machine.
    if (!SnapshotPull::isFolderItem(item) && (item.scanStatus == u"INFECTED" || item.dlpStatus == u"BLOCKED"))
        return UnmaterializableReason::securityBlocked;
    if (LocalNameSafety::isIllegalName(item.name))
        return UnmaterializableReason::illegalName;
    const QString longest = SnapshotPull::isFolderItem(item) ? path : MirrorDownloader::partialPathFor(path);
    if (LocalNameSafety::isTooLongForDisk(longest))
        return UnmaterializableReason::nameTooLong;
    return std::nullopt;
}

} // namespace

bool SnapshotPull::isFolderItem(const DriveItemDto& item)
{
    return item.type.toUpper() == QLatin1String("FOLDER");
}

bool SnapshotPull::sameHash(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a.value_or(QString()) == b.value_or(QString());
}

SnapshotPull::SnapshotPull(Context context)
    : m_context(std::move(context))
    , m_conflictCopies({ m_context.state, m_context.downloader, m_context.guard, m_context.rules, m_context.driveId,
          m_context.stillWanted, m_context.keptAside, m_context.localChangeWaiting })
{
}

QString SnapshotPull::folded(const QString& path) const
{
    return path.toLower();
}

void SnapshotPull::checkWanted() const
{
    if (m_context.stillWanted && !m_context.stillWanted())
        throw PullAbandoned();
}

QCoro::Task<SnapshotPull::Counts> SnapshotPull::run()
{
    // When two mapped paths differ only by case, the later entry wins.
    for (const auto& [path, itemId] : m_context.state.mapping.entries()) {
        m_foldedMapping.insert(folded(path), itemId);
        m_pathsByItem[itemId].append(path);
    }
    QHash<QString, UnmaterializableReason>& unmaterializable = m_context.state.unmaterializable;
    for (auto it = unmaterializable.cbegin(); it != unmaterializable.cend(); ++it) {
        if (it.value() == UnmaterializableReason::unreadable)
            m_unreadableBefore.insert(it.key());
    }
    const QString root = m_context.guard.syncRoot();
    const QString rootId = m_context.rootItemId;
    // Journal writes go in one transaction per folder walked instead of one per file.
    // The queue outlives an abandoned pull but not a destroyed engine.
    const QPointer<MirrorJournalQueue> journal(&m_context.journal);
    journal->hold();
    std::exception_ptr failure;
    try {
        QCoro::Task<> walking = walk(root, rootId);
        co_await std::move(walking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // Read again, or gone from the service: no longer left out.
        unmaterializable.removeIf([this](const QHash<QString, UnmaterializableReason>::iterator it) {
            return it.value() == UnmaterializableReason::unreadable && !m_unreadable.contains(it.key());
        });
    }
    if (!failure) {
        try {
            QCoro::Task<> dropping = dropStaleCopies();
            co_await std::move(dropping);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (journal)
        journal->release();
    if (failure)
        std::rethrow_exception(failure);
    checkWanted();
    m_context.saveMapping();
    qCInfo(lcLocalSync) << "pull termine:" << m_counts.folders << "dossiers," << m_counts.files << "fichiers,"
                        << m_counts.downloads << "telecharges";
    co_return m_counts;
}

QCoro::Task<SnapshotPull::FolderListing> SnapshotPull::listAll(QString parentId)
{
    FolderListing listing;
    QSet<QString> listedIds;
    const QString driveId = m_context.driveId;
    int page = 1;
    bool more = true;
    while (more) {
        // A named task, awaited outside the loop header: the optimised build lost this
        // frame's locals when the awaited call was a temporary inside the for statement.
        QCoro::Task<ChildrenPage> request = m_context.remote.listChildren(driveId, parentId, page, pageSize);
        ChildrenPage listed = co_await std::move(request);
        checkWanted();
        bool anythingNew = false;
        for (const DriveItemDto& child : std::as_const(listed.items)) {
            if (!listedIds.contains(child.id)) {
                listedIds.insert(child.id);
                anythingNew = true;
            }
        }
        for (const UnreadableChild& entry : std::as_const(listed.unreadable)) {
            if (entry.id.isEmpty() || !listedIds.contains(entry.id)) {
                listedIds.insert(entry.id);
                anythingNew = true;
            }
        }
        listing.items.append(listed.items);
        listing.unreadable.append(listed.unreadable);
        more = listed.hasMore;
        // A listing that announces more pages without bringing anything new, or never
        // ends, fails the pull: taken as complete, the items it never named would be
        // removed from this side.
        if (more && (!anythingNew || page >= kMaxListedPages))
            throw std::runtime_error("listing du dossier sans fin");
        ++page;
    }
    co_return listing;
}

void SnapshotPull::keepUnnamedChildren(const QString& folderPath, const QString& parentId, const FolderListing& listing)
{
    int position = 0;
    for (const UnreadableChild& entry : listing.unreadable) {
        ++position;
        noteUnreadable(
            entry.id.isEmpty() ? parentId + QLatin1Char('#') + QString::number(position) : entry.id, entry.reason);
    }
    // Any entry of the folder the listing leaves unnamed may be one it could not read:
    // taken for vanished, it would be deleted here with all it holds.
    QSet<QString> named;
    for (const DriveItemDto& child : listing.items)
        named.insert(child.id);
    const PathRules& rules = m_context.rules;
    const PathItemMap& mapping = m_context.state.mapping;
    for (const auto& [mapped, itemId] : mapping.entries()) {
        const std::optional<QString> relative = rules.relativePath(mapped, folderPath);
        if (!relative || relative->isEmpty())
            continue;
        const std::optional<QString> topItem
            = mapping.itemAt(rules.join(folderPath, relative->section(rules.separator(), 0, 0)));
        if (!topItem || !named.contains(*topItem))
            m_seen.insert(itemId);
    }
}

void SnapshotPull::noteUnreadable(const QString& key, const QString& reason)
{
    m_unreadable.insert(key);
    m_context.state.unmaterializable.insert(key, UnmaterializableReason::unreadable);
    if (!m_unreadableBefore.contains(key))
        qCWarning(lcLocalSync).noquote() << "element illisible sur le service, laisse tel quel:" << key.left(64)
                                         << reason;
}

QCoro::Task<std::optional<QSet<QString>>> SnapshotPull::refreshCache(QList<DriveItemDto> children)
{
    std::optional<QSet<QString>> edited;
    try {
        QList<DriveItem> items;
        items.reserve(children.size());
        for (const DriveItemDto& child : children)
            items.append(child.toDomain(m_context.clock));
        QCoro::Task<QSet<QString>> refreshing = m_context.cache.refreshUnlessEdited(std::move(items));
        edited = co_await std::move(refreshing);
    } catch (const std::exception& error) {
        qCWarning(lcLocalSync) << "cache du dossier non rafraichi:" << error.what();
    }
    checkWanted();
    co_return edited;
}

QHash<QString, QString> SnapshotPull::chooseWinners(
    const QString& folderPath, const QList<DriveItemDto>& children) const
{
    QHash<QString, QList<QString>> groups; // folded path -> ids in listing order
    for (const DriveItemDto& child : children) {
        const QString path = m_context.rules.join(folderPath, child.name);
        if (!pullUnwritableReason(child, path))
            groups[folded(path)].append(child.id);
    }
    QHash<QString, QString> winners;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        if (it.value().size() < 2)
            continue;
        const QString mapped = m_foldedMapping.value(it.key());
        winners.insert(it.key(), it.value().contains(mapped) ? mapped : it.value().first());
    }
    return winners;
}

void SnapshotPull::clearPartialFiles(const QString& folderPath) const
{
    const QDir folder(folderPath);
    const QStringList leftovers = folder.entryList({ QStringLiteral(".*") + MirrorDownloader::partialSuffix },
        QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : leftovers) {
        if (MirrorDownloader::isPartialName(name))
            QFile::remove(folder.filePath(name));
    }
}

QCoro::Task<> SnapshotPull::walk(QString folderPath, QString parentId)
{
    if (!m_context.guard.allows(folderPath)) {
        qCWarning(lcLocalSync) << "dossier hors du dossier de synchronisation ignore:" << folderPath;
        co_return;
    }
    clearPartialFiles(folderPath);
    FolderListing listing;
    try {
        QCoro::Task<FolderListing> listingAll = listAll(parentId);
        listing = co_await std::move(listingAll);
    } catch (const Failure& failure) {
        // A folder the service does not let this account list: the rest of the drive
        // goes on, and what is mapped below the folder stays as it is.
        if (failure.kind() != FailureKind::Forbidden || parentId == m_context.rootItemId)
            throw;
        noteUnreadable(parentId, QStringLiteral("listage refuse par le service"));
        keepPresentBelow(folderPath);
        co_return;
    }
    if (!listing.unreadable.isEmpty())
        keepUnnamedChildren(folderPath, parentId, listing);
    const QList<DriveItemDto> children = std::move(listing.items);
    QCoro::Task<std::optional<QSet<QString>>> refreshing = refreshCache(children);
    const std::optional<QSet<QString>> edited = co_await std::move(refreshing);
    const QHash<QString, QString> winners = chooseWinners(folderPath, children);
    MirrorState& state = m_context.state;
    for (const DriveItemDto& child : children) {
        if (state.deletedHere.contains(child.id)) {
            // Listed before this client's deletion of it landed: made again here, it
            // would stay on this side alone.
            qCInfo(lcLocalSync) << "element supprime ici pendant le passage, non recree:" << child.id;
            continue;
        }
        m_seen.insert(child.id);
        const QString path = m_context.rules.join(folderPath, child.name);
        if (const std::optional<UnmaterializableReason> refused = pullUnwritableReason(child, path)) {
            if (*refused == UnmaterializableReason::nameTooLong)
                qCInfo(lcLocalSync) << "nom trop long pour le disque, element non ecrit:" << child.id;
            if (*refused == UnmaterializableReason::securityBlocked)
                qCInfo(lcLocalSync) << "fichier infecte ou bloque par le service, non ecrit:" << child.id;
            state.unmaterializable.insert(child.id, *refused);
            keepMappedBelow(child);
            continue;
        }
        const QString key = folded(path);
        const auto winner = winners.constFind(key);
        const auto claimed = m_claimed.constFind(key);
        if ((winner != winners.constEnd() && winner.value() != child.id)
            || (claimed != m_claimed.constEnd() && claimed.value() != child.id)) {
            qCInfo(lcLocalSync) << "collision de casse, element non ecrit:" << child.id;
            state.unmaterializable.insert(child.id, UnmaterializableReason::caseCollision);
            keepMappedBelow(child);
            continue;
        }
        m_claimed.insert(key, child.id);
        state.unmaterializable.remove(child.id);
        if (!m_context.guard.allows(path)) {
            qCWarning(lcLocalSync) << "chemin hors du dossier de synchronisation ignore:" << path;
            keepMappedBelow(child);
            continue;
        }
        if (!relocateIfMoved(child, path)) {
            // A second copy at the new place would leave the old one behind for good:
            // the item waits at its old place for the next pull to move it.
            qCWarning(lcLocalSync) << "element laisse a son ancien emplacement jusqu'au prochain passage:" << child.id;
            state.unmaterializable.insert(child.id, UnmaterializableReason::moveBlocked);
            keepMappedBelow(child);
            continue;
        }
        if (isFolderItem(child)) {
            if (!ensureLocalFolder(path, child.id))
                continue;
            QCoro::Task<> below = walk(path, child.id);
            co_await std::move(below);
            m_counts.folders += 1;
        } else {
            m_placedFiles.insert(child.id, child);
            m_placedPaths.insert(child.id, path);
            const EditedAnswer answer = edited ? EditedAnswer(edited->contains(child.id)) : std::nullopt;
            QCoro::Task<> copying = copyFile(child, path, answer);
            co_await std::move(copying);
        }
    }
    m_context.journal.flush();
}

QCoro::Task<> SnapshotPull::copyFile(DriveItemDto item, QString path, EditedAnswer edited)
{
    checkWanted();
    QCoro::Task<bool> copying = ensureLocalCopy(item, path, edited);
    const bool downloaded = co_await std::move(copying);
    checkWanted();
    m_counts.files += 1;
    m_counts.downloads += downloaded ? 1 : 0;
}

void SnapshotPull::keepPresentBelow(const QString& folderPath)
{
    const QString prefix = folderPath + m_context.rules.separator();
    for (const auto& [mapped, mappedItem] : m_context.state.mapping.entries()) {
        if (mapped.startsWith(prefix))
            m_seen.insert(mappedItem);
    }
}

void SnapshotPull::keepMappedBelow(const DriveItemDto& item)
{
    // The folder is not walked in this pull: what lies below it was not listed, and is not
    // gone from the service for that. Taken for vanished, it would be deleted here, and
    // its waiting edits sent again as new files. It stays mapped where it is until a
    // later pull can walk the folder.
    if (!isFolderItem(item))
        return;
    const MirrorState& state = m_context.state;
    for (const QString& path : m_pathsByItem.value(item.id)) {
        if (state.mapping.itemAt(path) == item.id)
            keepPresentBelow(path);
    }
}

} // namespace korvane
