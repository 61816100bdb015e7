/*
 * Keeps, in one JSON file per drive, the deletions held back from the mirror and any trouble noted
 * with the sync folder. save() and load() both get their path from filePath(), which refuses ids
 * unfit for a file name. An empty record is stored as the absence of a file, and load() answers an
 * empty record when there is none, so the two agree; an unreadable file gives the same answer.
 */
#include "features/sync/data/mirror_hold_store.h"

#include "features/sync/data/durable_store_file.h"
#include "features/sync/domain/local_name_safety.h"
#include "features/sync/domain/sync_log.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvane {

MirrorHoldStore::MirrorHoldStore(QString directory)
    : m_directory(std::move(directory))
{
}

// Separators are refused because they would move the file out of m_directory: "a/b" gives no path,
// so load() returns an empty record and save() returns false.
std::optional<QString> MirrorHoldStore::filePath(const QString& driveId) const
{
    // The drive id comes from the service and becomes part of a file name.
    if (driveId.isEmpty() || LocalNameSafety::isIllegalName(driveId) || driveId.contains(QLatin1Char('/'))
        || driveId.contains(QLatin1Char('\\')))
        return std::nullopt;
    return QDir(m_directory).filePath(filePrefix + driveId + fileSuffix);
}

MirrorHoldStore::Record MirrorHoldStore::load(const QString& driveId) const
{
    Record record;
    const std::optional<QString> path = filePath(driveId);
    if (!path)
        return record;
    QFile file(*path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return record;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcLocalSync) << "fichier de retenue du miroir illisible:" << *path;
        return record;
    }
    const QJsonObject root = document.object();
    // A file whose content names another drive, or none, counts as holding nothing.
    if (root.value(QStringLiteral("driveId")).toString() != driveId)
        return record;
    record.folderTrouble = syncFolderTroubleFromName(root.value(QStringLiteral("folderTrouble")).toString());
    const QJsonArray held = root.value(QStringLiteral("heldDeletions")).toArray();
    for (const QJsonValue& value : held) {
        const QJsonObject entry = value.toObject();
        const QString localPath = entry.value(QStringLiteral("path")).toString();
        // Also passes over array values that are not objects: toObject() turns them into an empty
        // object, whose path is empty.
        if (localPath.isEmpty())
            continue;
        // The change type is not in the file: whatever save() was given comes back as removed. A
        // missing "directory" reads as false.
        record.heldDeletions.append(
            LocalChange { LocalChangeType::removed, localPath, entry.value(QStringLiteral("directory")).toBool() });
    }
    return record;
}

bool MirrorHoldStore::save(const QString& driveId, const Record& record) const
{
    const std::optional<QString> path = filePath(driveId);
    if (!path)
        return false;
    // Comes before mkpath(), so clearing a record does not create the folder.
    if (record.isEmpty())
        return DurableStoreFile::remove(*path);
    if (!QDir().mkpath(m_directory))
        return false;
    QJsonArray held;
    for (const LocalChange& change : record.heldDeletions)
        held.append(QJsonObject { { QStringLiteral("path"), change.path },
            { QStringLiteral("directory"), change.isDirectory } });
    QJsonObject root { { QStringLiteral("version"), 1 }, { QStringLiteral("driveId"), driveId },
        { QStringLiteral("heldDeletions"), held } };
    if (record.folderTrouble)
        root.insert(QStringLiteral("folderTrouble"), syncFolderTroubleName(*record.folderTrouble));
    return DurableStoreFile::replace(*path, QJsonDocument(root).toJson(QJsonDocument::Compact));
}

} // namespace korvane
