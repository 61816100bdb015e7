/*
 * Plays the trash of drives, with one list of items per drive in the order they were trashed.
 * Items come in directly from a test or, once a drive tree is linked, through the delete requests
 * for that tree. A restore takes the item off the list and hands it to the linked tree, while a
 * removal or an emptying drops it for good. Handlers find items through a common index lookup,
 * whose result holds only until the list changes.
 */
#include "support/fake_trash.h"

#include "support/fake_drive_tree.h"

#include <QJsonArray>

namespace korvane::test {

FakeTrash::FakeTrash(FakeService& service)
{
    service.on("GET", "/api/v1/drives/:d/trash", [this](const RecordedRequest& r) { return list(r); });
    service.on("POST", "/api/v1/drives/:d/trash/:i/restore", [this](const RecordedRequest& r) { return restoreOne(r); });
    service.on("POST", "/api/v1/drives/:d/trash:restoreBatch", [this](const RecordedRequest& r) { return restoreBatch(r); });
    service.on("DELETE", "/api/v1/drives/:d/trash/:i", [this](const RecordedRequest& r) { return remove(r); });
    service.on("POST", "/api/v1/drives/:d/trash:empty", [this](const RecordedRequest& r) { return empty(r); });
}

// Links the trash with a tree both ways: deletions move items here, restores put them back. The
// handlers refer to the caller's tree, which must outlive their use. There is one restore
// callback, so a later call with another tree redirects restores to that one. Since newer routes
// are tried first, the delete routes added here win over earlier ones for the same paths.
void FakeTrash::takeDeletionsOf(FakeDriveTree& tree, FakeService& service)
{
    m_onRestored = [&tree](const QJsonObject& item) { tree.putBack(item); };
    const QString items = QStringLiteral("/api/v1/drives/%1/items").arg(tree.driveId());
    // Moves one item to the trash; false when the tree has no such item. The item is fetched
    // before the tree drops it, since the trash needs its full contents. The route handlers hold
    // this lambda by value because it is local to this call.
    const auto trashOne = [this, &tree](const QString& id) {
        const QJsonObject item = tree.item(id);
        if (item.isEmpty())
            return false;
        addItem(tree.driveId(), item);
        tree.remove(id);
        return true;
    };
    service.on("DELETE", items + QStringLiteral("/:itemId"), [trashOne](const RecordedRequest& r) {
        if (!trashOne(r.params.value(QStringLiteral("itemId"))))
            return FakeResponse::error(404, QStringLiteral("Element introuvable"), QStringLiteral("NOT_FOUND"));
        return FakeResponse::noContent();
    });
    service.on("POST", items + QStringLiteral(":batchDelete"), [trashOne](const RecordedRequest& r) {
        QJsonArray deleted;
        QJsonArray failed;
        // Unknown ids do not stop the batch. They are listed under failed, and the rest are still
        // trashed.
        for (const QJsonValue& value : r.jsonObject().value("ids").toArray()) {
            if (trashOne(value.toString()))
                deleted.append(value);
            else
                failed.append(QJsonObject { { "id", value }, { "errorCode", "NOT_FOUND" }, { "message", "Introuvable" } });
        }
        return FakeResponse::data(QJsonObject { { "deleted", deleted }, { "failed", failed } });
    });
}

// The id decides the kind: "dir1" becomes a folder named "dir1" of size 0, "a" a text file named
// "a.txt" of 10 bytes.
void FakeTrash::add(const QString& driveId, const QStringList& ids)
{
    for (const QString& id : ids) {
        const bool folder = id.startsWith(QLatin1String("dir"));
        QJsonObject item { { "id", id }, { "driveId", driveId }, { "name", folder ? id : id + QStringLiteral(".txt") },
            { "type", folder ? "FOLDER" : "FILE" }, { "parentId", "root-" + driveId }, { "sizeBytes", folder ? 0 : 10 },
            { "createdAt", "2026-05-01T08:00:00Z" }, { "updatedAt", "2026-05-02T09:30:00Z" } };
        if (!folder)
            item.insert("mimeType", "text/plain");
        addItem(driveId, item);
    }
}

void FakeTrash::addItem(const QString& driveId, const QJsonObject& item)
{
    m_trash[driveId].append(item);
}

QStringList FakeTrash::trashedIds(const QString& driveId) const
{
    QStringList ids;
    for (const QJsonObject& item : m_trash.value(driveId))
        ids.append(item.value("id").toString());
    return ids;
}

// Position of the item in its drive's list, or -1 when the drive or the item is unknown.
qsizetype FakeTrash::indexOf(const QString& driveId, const QString& itemId) const
{
    const QList<QJsonObject> items = m_trash.value(driveId);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).value("id").toString() == itemId)
            return i;
    }
    return -1;
}

FakeResponse FakeTrash::list(const RecordedRequest& request) const
{
    const QList<QJsonObject> items = m_trash.value(request.params.value("d"));
    const int page = request.queryItem("page").toInt();
    const int size = qMax(1, request.queryItem("size").toInt());
    QJsonArray shown;
    // With 5 items, page 2 of size 3 starts at index 3 and shows two. A missing page reads as 0,
    // which makes the start negative, and the i >= 0 test then gives an empty page instead of an
    // invalid index.
    for (qsizetype i = qsizetype(page - 1) * size; i >= 0 && i < items.size() && shown.size() < size; ++i)
        shown.append(items.at(i));
    return FakeResponse::page(shown, page, size, items.size());
}

FakeResponse FakeTrash::restoreOne(const RecordedRequest& request)
{
    const QString driveId = request.params.value("d");
    const QString itemId = request.params.value("i");
    // Comes before the lookup, so a refused id answers 403 even when it is not in the trash.
    if (m_refused.contains(itemId))
        return FakeResponse::error(403, "Restauration refusee", "RESTORE_FORBIDDEN");
    const qsizetype at = indexOf(driveId, itemId);
    if (at < 0)
        return FakeResponse::error(404, "Element introuvable", "NOT_FOUND");
    const QJsonObject item = m_trash[driveId].takeAt(at);
    // Without a linked tree the callback is empty, and calling an empty std::function throws.
    if (m_onRestored)
        m_onRestored(item);
    return FakeResponse::data(item);
}

FakeResponse FakeTrash::restoreBatch(const RecordedRequest& request)
{
    const QString driveId = request.params.value("d");
    QJsonArray restored;
    QJsonArray failed;
    for (const QJsonValue& value : request.jsonObject().value("itemIds").toArray()) {
        const QString id = value.toString();
        if (m_refused.contains(id)) {
            failed.append(QJsonObject { { "id", id }, { "errorCode", "RESTORE_FORBIDDEN" } });
            continue;
        }
        // Looked up anew for each id, because an earlier restore shifts the positions. An id sent
        // twice is restored once and then fails as NOT_FOUND, unless m_lying is set.
        const qsizetype at = indexOf(driveId, id);
        if (at < 0) {
            failed.append(QJsonObject { { "id", id }, { "errorCode", "NOT_FOUND" } });
            continue;
        }
        // With m_lying set, the id is reported as restored while the item stays in the trash and
        // the tree is not told.
        if (!m_lying) {
            const QJsonObject item = m_trash[driveId].takeAt(at);
            if (m_onRestored)
                m_onRestored(item);
        }
        restored.append(id);
    }
    return FakeResponse::data(QJsonObject { { "restored", restored }, { "failed", failed } });
}

// Deletes for good: the restore callback is not called, and m_refused has no say here.
FakeResponse FakeTrash::remove(const RecordedRequest& request)
{
    const QString driveId = request.params.value("d");
    const qsizetype at = indexOf(driveId, request.params.value("i"));
    if (at < 0)
        return FakeResponse::error(404, "Element introuvable", "NOT_FOUND");
    m_trash[driveId].removeAt(at);
    return FakeResponse::noContent();
}

FakeResponse FakeTrash::empty(const RecordedRequest& request)
{
    const QString driveId = request.params.value("d");
    QJsonArray deleted;
    // The ids are gathered before the list goes, as the answer names them. An unknown drive gives
    // an empty list.
    for (const QJsonObject& item : m_trash.value(driveId))
        deleted.append(item.value("id"));
    m_trash.remove(driveId);
    // The failures are a preset list, reported as it is; they hold no item back in the trash.
    return FakeResponse::data(QJsonObject { { "deleted", deleted }, { "failed", m_emptyFailures } });
}

} // namespace korvane::test
