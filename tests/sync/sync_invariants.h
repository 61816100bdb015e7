#pragma once

#include "data_engine/app_database.h"
#include "data_engine/local_mirror_journal_store.h"
#include "features/sync/application/mirror_downloader.h"
#include "support/run_task.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace korvane::test {

// What must hold once a sync process was killed anywhere, started again and ran one
// cycle, whatever the point it died at:
// - no partial file lies at a final path, and none is left below the folder;
// - every content a user wrote is still in a file of the folder;
// - journal, cache and disk agree: each journal row names what is on disk (kind, size,
//   recorded hash), the cached item of each row says the same, every file on disk is in
//   the journal unless it is the user's own, nothing is left dirty or in flight, and the
//   service holds the bytes of each mirrored file.
struct SyncInvariantInputs {
    QString syncRoot;
    QString driveId;
    AppDatabase* database = nullptr;
    // Absent: no mirror ran, so there is no journal to compare.
    LocalMirrorJournalStore* journal = nullptr;
    QList<QByteArray> userBytes;
    // Files below the folder that no journal row names: the user's own, conflict copies.
    QStringList unjournaled;
    // The service's bytes of an item; absent: not compared.
    std::function<std::optional<QByteArray>(const QString& itemId)> serviceContent;
};

inline QByteArray invariantFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString invariantSha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Each broken rule as one line; empty when all hold.
inline QStringList syncInvariantViolations(const SyncInvariantInputs& in)
{
    QStringList violations;
    const QDir root(in.syncRoot);
    QHash<QString, QByteArray> disk; // relative path of each file to its bytes
    QDirIterator it(in.syncRoot, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (relative.endsWith(MirrorDownloader::partialSuffix) || relative.endsWith(QStringLiteral(".part")))
            violations.append(QStringLiteral("partial file left: %1").arg(relative));
        disk.insert(relative, invariantFileBytes(path));
    }
    QSet<QByteArray> contents;
    for (const QByteArray& bytes : std::as_const(disk))
        contents.insert(bytes);
    for (const QByteArray& written : in.userBytes) {
        if (!contents.contains(written))
            violations.append(QStringLiteral("user bytes lost: \"%1\"").arg(QString::fromUtf8(written.left(40))));
    }

    QSet<QString> journaled;
    if (in.journal) {
        const std::vector<LocalMirrorRow> rows = runTask(in.journal->allForDrive(in.driveId));
        for (const LocalMirrorRow& row : rows) {
            const QFileInfo info(row.localPath);
            const QString relative = root.relativeFilePath(row.localPath);
            const bool folder = row.itemType == QLatin1String("folder");
            if (!info.exists() || info.isDir() != folder) {
                violations.append(QStringLiteral("journal names %1 %2, not on disk").arg(row.itemType, relative));
                continue;
            }
            const std::optional<DriveItemRow> cached = runTask(in.database->findItem(row.itemId));
            if (cached && cached->kind != row.itemType)
                violations.append(QStringLiteral("cache kind %1 for %2").arg(cached->kind, relative));
            if (folder)
                continue;
            journaled.insert(relative);
            const QByteArray bytes = disk.value(relative);
            if (row.localSize != bytes.size())
                violations.append(QStringLiteral("journal size %1 for %2 of %3 bytes")
                                      .arg(row.localSize)
                                      .arg(relative)
                                      .arg(bytes.size()));
            if (row.serverContentHash && *row.serverContentHash != invariantSha256(bytes))
                violations.append(QStringLiteral("journal hash differs from disk: %1").arg(relative));
            if (cached && cached->contentHash && *cached->contentHash != invariantSha256(bytes))
                violations.append(QStringLiteral("cache hash differs from disk: %1").arg(relative));
            if (in.serviceContent) {
                const std::optional<QByteArray> served = in.serviceContent(row.itemId);
                if (served != bytes)
                    violations.append(QStringLiteral("service bytes differ from disk: %1").arg(relative));
            }
        }
        for (auto file = disk.cbegin(); file != disk.cend(); ++file) {
            if (!journaled.contains(file.key()) && !in.unjournaled.contains(file.key()))
                violations.append(QStringLiteral("file on disk outside the journal: %1").arg(file.key()));
        }
    }

    std::function<std::vector<DriveItemRow>(DbConnection&)> readDirty = [](DbConnection& db) {
        return db.select<DriveItemsTable>({ QStringLiteral("\"local_dirty\" = 1"), {} });
    };
    for (const DriveItemRow& row : runTask(in.database->run<std::vector<DriveItemRow>>(readDirty)))
        violations.append(QStringLiteral("cached item still dirty: %1").arg(row.name));
    std::function<std::vector<SyncJournalData>(DbConnection&)> readOutbox = [](DbConnection& db) {
        return db.select<SyncJournalTable>({ QStringLiteral("\"state\" IN ('pending', 'inflight')"), {} });
    };
    for (const SyncJournalData& entry : runTask(in.database->run<std::vector<SyncJournalData>>(readOutbox)))
        violations.append(QStringLiteral("outbox entry %1 still %2").arg(entry.opId, entry.state));
    return violations;
}

} // namespace korvane::test
