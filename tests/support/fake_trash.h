#pragma once

#include "support/fake_service.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace korvane::test {

// The trash of every drive, kept on a FakeService:
//   GET    /api/v1/drives/:d/trash?page&size         a page of the drive's trashed items
//   POST   /api/v1/drives/:d/trash/:i/restore        {"data": item}, or 404 when not trashed
//   POST   /api/v1/drives/:d/trash:restoreBatch      {"data": {"restored", "failed"}}
//   DELETE /api/v1/drives/:d/trash/:i                204, or 404 when not trashed
//   POST   /api/v1/drives/:d/trash:empty             {"data": {"deleted", "failed"}}
// Restored items leave the trash; refused ids stay, answered as failed entries
// ("RESTORE_FORBIDDEN") or, for the single restore, as 403.
class FakeDriveTree;

class FakeTrash {
public:
    explicit FakeTrash(FakeService& service);

    // Items named "<id>.txt" (a folder when the id starts with "dir"), 10 bytes each.
    void add(const QString& driveId, const QStringList& ids);
    void addItem(const QString& driveId, const QJsonObject& item);
    QStringList trashedIds(const QString& driveId) const;

    // These ids are never restored (batch "failed" entries, 403 alone).
    void refuseRestore(const QSet<QString>& ids) { m_refused = ids; }
    // The batch restore answers these ids as restored and keeps them in the trash: a
    // service that does not do what it says.
    void lieAboutRestoring(bool lie) { m_lying = lie; }
    // Told of each item that leaves the trash by a restore (a preview puts it back in its tree).
    void onRestored(std::function<void(const QJsonObject& item)> told) { m_onRestored = std::move(told); }
    // Deletions in the tree (DELETE of one item, :batchDelete) move the items into this
    // trash and restores put them back under their own id, as the service does (this
    // takes the place of onRestored). Registered on `service` after the tree's operations
    // so that these answer first. The tree must outlive the service's use of it.
    void takeDeletionsOf(FakeDriveTree& tree, FakeService& service);
    // The emptying answer carries this "failed" list as given.
    void setEmptyFailures(const QJsonArray& failed) { m_emptyFailures = failed; }

private:
    FakeResponse list(const RecordedRequest& request) const;
    FakeResponse restoreOne(const RecordedRequest& request);
    FakeResponse restoreBatch(const RecordedRequest& request);
    FakeResponse remove(const RecordedRequest& request);
    FakeResponse empty(const RecordedRequest& request);
    qsizetype indexOf(const QString& driveId, const QString& itemId) const;

    QHash<QString, QList<QJsonObject>> m_trash;
    QSet<QString> m_refused;
    bool m_lying = false;
    QJsonArray m_emptyFailures;
    std::function<void(const QJsonObject&)> m_onRestored;
};

} // namespace korvane::test
