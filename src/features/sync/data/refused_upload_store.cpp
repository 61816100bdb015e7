/*
 * Keeps the refused uploads of a drive as one compact JSON file, written whole and read back entry
 * by entry. Both load and save first turn the drive id into a path and stop there when it cannot
 * be a file name. Reading gives up on a file that does not parse, but skips just the single entry
 * that is incomplete. The drive id also stands inside the file and must match on load.
 */
#include "features/sync/data/refused_upload_store.h"

#include "features/sync/data/durable_store_file.h"
#include "features/sync/domain/local_name_safety.h"
#include "features/sync/domain/sync_log.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace korvane {

namespace {

// A whole number stored as a JSON number; none for anything else, so that a damaged
// entry never matches a file by chance.
std::optional<qint64> refusedUploadNumber(const QJsonValue& value)
{
    // True for every JSON number, fractions included, so whether it is whole is checked separately
    // below.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    const auto whole = qint64(number);
    // The round trip exposes a fraction: 1024.5 becomes 1024, which differs and is refused, while
    // 1024 comes back equal and is kept.
    if (double(whole) != number)
        return std::nullopt;
    return whole;
}

} // namespace

RefusedUploadStore::RefusedUploadStore(QString directory)
    : m_directory(std::move(directory))
{
}

std::optional<QString> RefusedUploadStore::filePath(const QString& driveId) const
{
    // The drive id comes from the service and becomes part of a file name.
    if (driveId.isEmpty() || LocalNameSafety::isIllegalName(driveId) || driveId.contains(QLatin1Char('/'))
        || driveId.contains(QLatin1Char('\\')))
        return std::nullopt;
    return QDir(m_directory).filePath(filePrefix + driveId + fileSuffix);
}

RefusedUploadStore::Entries RefusedUploadStore::load(const QString& driveId) const
{
    Entries entries;
    const std::optional<QString> path = filePath(driveId);
    if (!path)
        return entries;
    QFile file(*path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return entries;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcLocalSync) << "fichier des envois refuses illisible:" << *path;
        return entries;
    }
    const QJsonObject root = document.object();
    // On a file system that ignores letter case, two ids that differ only in case share one file
    // name; the exact id inside tells them apart.
    if (root.value(QStringLiteral("driveId")).toString() != driveId)
        return entries;
    const QJsonArray refused = root.value(QStringLiteral("refused")).toArray();
    for (const QJsonValue& value : refused) {
        const QJsonObject entry = value.toObject();
        const QString localPath = entry.value(QStringLiteral("path")).toString();
        const std::optional<qint64> size = refusedUploadNumber(entry.value(QStringLiteral("size")));
        const std::optional<qint64> modified = refusedUploadNumber(entry.value(QStringLiteral("modifiedMs")));
        // This tests for a missing number, not for zero, so the entry of an empty file is kept. A
        // missing reason does not drop the entry either, it becomes an empty string.
        if (localPath.isEmpty() || !size || !modified)
            continue;
        entries.insert(localPath, Entry { entry.value(QStringLiteral("reason")).toString(), *size, *modified });
    }
    return entries;
}

bool RefusedUploadStore::save(const QString& driveId, const Entries& entries) const
{
    const std::optional<QString> path = filePath(driveId);
    if (!path)
        return false;
    // Done before mkpath, so that having nothing to record never creates the directory.
    if (entries.isEmpty())
        return DurableStoreFile::remove(*path);
    if (!QDir().mkpath(m_directory))
        return false;
    // In path order, so that the same entries always give the same bytes.
    QStringList paths = entries.keys();
    // QHash hands out its keys in an order that can differ from one run to the next.
    std::sort(paths.begin(), paths.end());
    QJsonArray refused;
    for (const QString& localPath : std::as_const(paths)) {
        const Entry entry = entries.value(localPath);
        refused.append(QJsonObject { { QStringLiteral("path"), localPath }, { QStringLiteral("reason"), entry.reason },
            { QStringLiteral("size"), entry.size }, { QStringLiteral("modifiedMs"), entry.modifiedMs } });
    }
    const QJsonObject root { { QStringLiteral("version"), 1 }, { QStringLiteral("driveId"), driveId },
        { QStringLiteral("refused"), refused } };
    return DurableStoreFile::replace(*path, QJsonDocument(root).toJson(QJsonDocument::Compact));
}

} // namespace korvane
