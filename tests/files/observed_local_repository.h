#pragma once

#include "data_engine/local_drive_repository.h"
#include "support/gate.h"

#include <QCoroSignal>
#include <QHash>
#include <QSet>
#include <memory>

namespace korvane::test {

// The real local repository, with two things a race test needs: a folder's read can be
// held until a gate opens, and every finished read and write is counted. Each is counted when
// the real one has returned, before its caller resumes, so once a test sees the count
// the caller has already acted on it.
class ObservedLocalRepository final : public LocalDriveRepository {
public:
    explicit ObservedLocalRepository(LocalDriveRepository& inner)
        : m_inner(inner)
    {
    }

    // The next reads of this folder wait for gate.open().
    void holdReads(const QString& folderId) { m_held.insert(folderId); }
    Gate& gate() { return m_gate; }
    int finishedReads(const QString& folderId) const { return m_finished.value(folderId); }
    int finishedUpserts(const QString& itemId) const { return m_upserted.value(itemId); }

    QCoro::Task<QList<DriveItem>> readFolder(QString driveId, QString folderId) override
    {
        if (m_held.contains(folderId)) {
            m_held.remove(folderId);
            co_await qCoro(&m_gate, &Gate::opened);
        }
        QList<DriveItem> items = co_await m_inner.readFolder(driveId, folderId);
        m_finished[folderId] += 1;
        co_return items;
    }
    std::unique_ptr<LiveQuery<QList<DriveItem>>> watchFolder(const QString& driveId, const QString& folderId) override
    {
        return m_inner.watchFolder(driveId, folderId);
    }
    QCoro::Task<std::optional<DriveItem>> cachedItem(QString itemId) override { return m_inner.cachedItem(itemId); }
    QCoro::Task<std::optional<DriveItem>> cachedRoot(QString driveId) override { return m_inner.cachedRoot(driveId); }
    QCoro::Task<> upsertItem(DriveItem item) override
    {
        const QString id = item.id;
        co_await m_inner.upsertItem(std::move(item));
        m_upserted[id] += 1;
    }
    QCoro::Task<> deleteItem(QString itemId) override { return m_inner.deleteItem(itemId); }
    QCoro::Task<> markDirty(DriveItem item, QString operationType, QJsonObject payload) override
    {
        return m_inner.markDirty(std::move(item), std::move(operationType), std::move(payload));
    }
    QCoro::Task<bool> hasUnsyncedLocalEdits(QString itemId) override { return m_inner.hasUnsyncedLocalEdits(itemId); }
    QCoro::Task<bool> hasContentUpdateUnderWay(QString itemId) override
    {
        return m_inner.hasContentUpdateUnderWay(itemId);
    }
    QCoro::Task<> recordSecurityState(QString itemId, ScanStatus scanStatus, DlpStatus dlpStatus) override
    {
        return m_inner.recordSecurityState(std::move(itemId), scanStatus, dlpStatus);
    }
    QCoro::Task<> recordDeleteConflict(QString itemId) override { return m_inner.recordDeleteConflict(itemId); }
    QCoro::Task<> dropLocalEdits(QString itemId) override { return m_inner.dropLocalEdits(itemId); }
    QCoro::Task<> hydrateFolder(QString driveId, QString folderId) override
    {
        return m_inner.hydrateFolder(driveId, folderId);
    }

private:
    LocalDriveRepository& m_inner;
    Gate m_gate;
    QSet<QString> m_held;
    QHash<QString, int> m_finished;
    QHash<QString, int> m_upserted;
};

} // namespace korvane::test
