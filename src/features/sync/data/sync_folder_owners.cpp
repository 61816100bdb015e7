/*
 * Records which account and drive own a sync folder in two places: a JSON file in the support
 * directory and an extended attribute on the folder itself. Nothing is cached between calls: a
 * method that changes the record reads the whole list, edits it in memory and writes it back
 * whole. claim feeds both places, ownerOf believes the attribute before the file, and folderOf and
 * personalFolderOf pass over a recorded folder whose attribute now names another owner. The lists
 * of left-over files live in the JSON file only.
 */
#include "features/sync/data/sync_folder_owners.h"

#include "features/sync/data/durable_store_file.h"
#include "features/sync/domain/sync_log.h"
#include "platform_adapter/path_rules.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <sys/xattr.h>
#include <utility>

namespace korvane {

SyncFolderOwners::SyncFolderOwners(QString directory, const PathRules& rules)
    : m_directory(std::move(directory))
    , m_rules(rules)
{
}

QString SyncFolderOwners::filePath() const
{
    return QDir(m_directory).filePath(fileName);
}

// A missing or unreadable file and malformed JSON both give an empty list, because a null document
// has an empty root object. Values of the wrong type become empty strings or arrays in the same
// way and fall to the checks below.
QList<SyncFolderOwners::Entry> SyncFolderOwners::read() const
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    QList<Entry> entries;
    for (const QJsonValue& value : document.object().value(QStringLiteral("folders")).toArray()) {
        const QJsonObject object = value.toObject();
        Entry entry;
        entry.folder = object.value(QStringLiteral("path")).toString();
        const Owner owner { object.value(QStringLiteral("accountId")).toString(),
            object.value(QStringLiteral("driveId")).toString(), object.value(QStringLiteral("personal")).toBool() };
        // A damaged owner owns nothing: its folder counts as made by an earlier version.
        if (!owner.accountId.isEmpty() && !owner.driveId.isEmpty())
            entry.owner = owner;
        for (const QJsonValue& path : object.value(QStringLiteral("otherDrivePaths")).toArray()) {
            if (path.isString())
                entry.otherDrivePaths.append(path.toString());
        }
        // An entry needs an absolute path and something to tell: an owner or at least one
        // left-over path. Entries refused here also vanish from the file at the next write, which
        // stores only what was read.
        if (!entry.folder.isEmpty() && m_rules.isAbsolute(entry.folder)
            && (entry.owner || !entry.otherDrivePaths.isEmpty()))
            entries.append(std::move(entry));
    }
    return entries;
}

bool SyncFolderOwners::write(const QList<Entry>& entries) const
{
    QJsonArray folders;
    for (const Entry& entry : entries) {
        QJsonObject object { { QStringLiteral("path"), entry.folder } };
        // The owner's keys are left out when there is none, so read finds empty ids and gives back
        // an entry without owner.
        if (entry.owner) {
            object.insert(QStringLiteral("accountId"), entry.owner->accountId);
            object.insert(QStringLiteral("driveId"), entry.owner->driveId);
            object.insert(QStringLiteral("personal"), entry.owner->personal);
        }
        if (!entry.otherDrivePaths.isEmpty())
            object.insert(QStringLiteral("otherDrivePaths"), QJsonArray::fromStringList(entry.otherDrivePaths));
        folders.append(object);
    }
    const QJsonObject root { { QStringLiteral("version"), 1 }, { QStringLiteral("folders"), folders } };
    // mkpath also succeeds when the directory already exists, so the first write creates it and
    // later ones pass through.
    if (!QDir().mkpath(m_directory)) {
        qCWarning(lcLocalSync) << "proprietaires des dossiers non enregistres: dossier absent" << m_directory;
        return false;
    }
    if (!DurableStoreFile::replace(filePath(), QJsonDocument(root).toJson())) {
        qCWarning(lcLocalSync) << "proprietaires des dossiers non enregistres:" << filePath();
        return false;
    }
    return true;
}

// Compares with the path rules rather than character by character, so two spellings that the rules
// hold equal reach the same entry. Gives -1 when the folder is not listed.
qsizetype SyncFolderOwners::indexOf(const QList<Entry>& entries, const QString& folder) const
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (m_rules.equals(entries[i].folder, folder))
            return i;
    }
    return -1;
}

std::optional<SyncFolderOwners::Owner> SyncFolderOwners::markOf(const QString& folder)
{
    // A value longer than this buffer makes getxattr fail, which reads as no mark, like a missing
    // folder or attribute.
    char value[1024];
    const ssize_t size = ::getxattr(QFile::encodeName(folder).constData(), markAttribute.constData(), value, sizeof value);
    if (size <= 0)
        return std::nullopt;
    // The kernel adds no terminating zero, so the length it returned bounds the text to parse.
    const QJsonObject object = QJsonDocument::fromJson(QByteArray(value, size)).object();
    const Owner owner { object.value(QStringLiteral("accountId")).toString(),
        object.value(QStringLiteral("driveId")).toString(), object.value(QStringLiteral("personal")).toBool() };
    if (owner.accountId.isEmpty() || owner.driveId.isEmpty())
        return std::nullopt;
    return owner;
}

// Returns nothing because a failure is not an error for the caller: it leaves a log line at most,
// and none when the folder does not exist.
void SyncFolderOwners::mark(const QString& folder, const Owner& owner)
{
    if (markOf(folder) == owner)
        return;
    const QByteArray value = QJsonDocument(QJsonObject { { QStringLiteral("accountId"), owner.accountId },
                                               { QStringLiteral("driveId"), owner.driveId },
                                               { QStringLiteral("personal"), owner.personal } })
                                 .toJson(QJsonDocument::Compact);
    // Best effort: without extended attributes the record alone tells the owner, as it
    // did before folders carried one.
    if (::setxattr(QFile::encodeName(folder).constData(), markAttribute.constData(), value.constData(),
            size_t(value.size()), 0)
            != 0
        && errno != ENOENT)
        qCInfo(lcLocalSync) << "proprietaire non inscrit sur le dossier:" << folder << errno;
}

bool SyncFolderOwners::markedForOther(const QString& folder, const Owner& wanted)
{
    // Another profile took the folder since this one recorded it (it was made again
    // there, without a mark, or it went to another drive of the account there): its
    // files are no longer this drive's.
    const std::optional<Owner> marked = markOf(folder);
    // No mark is no objection: the record stands, which keeps folders usable on file systems
    // without extended attributes.
    if (!marked)
        return false;
    if (marked->accountId != wanted.accountId)
        return true;
    // A personal drive is matched by its flag, not its id: wanted { u1, d-1, true } against a mark
    // { u1, d-9, true } gives false. Other drives compare ids: wanted { u1, d-2, false } against {
    // u1, d-3, false } gives true.
    return wanted.personal ? !marked->personal : marked->driveId != wanted.driveId;
}

std::optional<SyncFolderOwners::Owner> SyncFolderOwners::ownerOf(const QString& folder) const
{
    // The folder's own word first: it follows the folder from one profile to another, and
    // every claim writes it with the record.
    if (std::optional<Owner> marked = markOf(folder))
        return marked;
    const QList<Entry> entries = read();
    const qsizetype at = indexOf(entries, folder);
    if (at < 0)
        return std::nullopt;
    // Still none for an entry that only lists left-over files.
    return entries[at].owner;
}

std::optional<QString> SyncFolderOwners::folderOf(const QString& accountId, const QString& driveId) const
{
    for (const Entry& entry : read()) {
        // The caller knows only the ids, so the personal flag of the wanted owner comes from the
        // entry itself. The first match in file order wins.
        if (entry.owner && entry.owner->accountId == accountId && entry.owner->driveId == driveId
            && !markedForOther(entry.folder, { accountId, driveId, entry.owner->personal }))
            return entry.folder;
    }
    return std::nullopt;
}

std::optional<QString> SyncFolderOwners::personalFolderOf(const QString& accountId) const
{
    for (const Entry& entry : read()) {
        // The recorded drive id only fills the structure here: with the flag set, markedForOther
        // does not compare it.
        if (entry.owner && entry.owner->accountId == accountId && entry.owner->personal
            && !markedForOther(entry.folder, { accountId, entry.owner->driveId, true }))
            return entry.folder;
    }
    return std::nullopt;
}

// Without an account, lists the folders of all recorded owners. The record alone answers; the
// folders' own marks are not consulted.
QStringList SyncFolderOwners::foldersOf(const std::optional<QString>& accountId) const
{
    QStringList folders;
    for (const Entry& entry : read()) {
        if (entry.owner && (!accountId || entry.owner->accountId == *accountId))
            folders.append(entry.folder);
    }
    return folders;
}

bool SyncFolderOwners::claim(const QString& folder, const Owner& owner)
{
    // Marked before the record is written, so if that write fails the folder can still name its
    // new owner, and ownerOf looks there first.
    mark(folder, owner);
    QList<Entry> entries = read();
    // One folder per drive of an account: a drive that moves to another folder leaves
    // its old one to whoever comes next.
    entries.removeIf([&](const Entry& entry) {
        // The claimed folder itself is exempt, so its left-over list survives. With /a recorded
        // for { u1, d-old, true }, claiming /b for { u1, d-me, true } removes /a although the ids
        // differ, since an account has one personal folder.
        return entry.owner && !m_rules.equals(entry.folder, folder) && entry.owner->accountId == owner.accountId
            && (entry.owner->driveId == owner.driveId || (owner.personal && entry.owner->personal));
    });
    const qsizetype at = indexOf(entries, folder);
    if (at >= 0) {
        if (entries[at].owner == owner)
            return true;
        // Replaces the owner alone; the paths already listed as left over stay with the folder.
        entries[at].owner = owner;
    } else {
        entries.append(Entry { folder, owner, {} });
    }
    return write(entries);
}

QStringList SyncFolderOwners::otherDrivePathsIn(const QString& folder) const
{
    const QList<Entry> entries = read();
    const qsizetype at = indexOf(entries, folder);
    return at < 0 ? QStringList() : entries[at].otherDrivePaths;
}

bool SyncFolderOwners::addOtherDrivePaths(const QString& folder, const QStringList& paths)
{
    QList<Entry> entries = read();
    qsizetype at = indexOf(entries, folder);
    if (at < 0) {
        // This ownerless entry exists only in memory until a path is really added, so a call that
        // adds nothing leaves no trace in the file.
        entries.append(Entry { folder, std::nullopt, {} });
        at = entries.size() - 1;
    }
    bool added = false;
    for (const QString& path : paths) {
        if (m_rules.isInside(path, folder) && !entries[at].otherDrivePaths.contains(path)) {
            entries[at].otherDrivePaths.append(path);
            added = true;
        }
    }
    // True without touching the disk when every path was outside the folder or already listed.
    return !added || write(entries);
}

bool SyncFolderOwners::keepOtherDrivePaths(const QString& folder, const std::function<bool(const QString&)>& keep)
{
    QList<Entry> entries = read();
    const qsizetype at = indexOf(entries, folder);
    if (at < 0)
        return true;
    // If the last path goes from an entry without owner, the entry is still written, but the next
    // read leaves it out.
    const qsizetype removed = entries[at].otherDrivePaths.removeIf([&](const QString& path) { return !keep(path); });
    return removed == 0 || write(entries);
}

} // namespace korvane
