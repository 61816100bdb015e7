/*
 * Holds a drive as JSON objects keyed by id and answers requests straight from them. m_items has
 * the objects, m_order their listing order, m_contents the bytes of files whose content is known,
 * and m_versions the stored versions; the methods that add, remove or copy items keep these in
 * step. Changes made by a test and changes made through the operation routes go through the same
 * methods, so both show up in the next answer. serve() registers the reading routes, and the two
 * operation functions add the writing ones separately.
 */
#include "support/fake_drive_tree.h"

#include "support/fake_content.h"

#include <QJsonArray>

namespace korvane::test {

namespace {

// A fixed time instead of the current one keeps answers identical from run to run.
const QDateTime kDefaultTime = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);

// An invalid time becomes kDefaultTime, which is what the constructor counts on when it passes {}.
QString isoUtc(const QDateTime& time)
{
    return (time.isValid() ? time : kDefaultTime).toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

// m_rootId and m_versions read the member m_driveId because the parameter has been moved from.
// This works because m_driveId is declared before them in the class, and members are initialised
// in declaration order.
FakeDriveTree::FakeDriveTree(QString driveId, QString rootName)
    : m_driveId(std::move(driveId))
    , m_rootId(QStringLiteral("root-") + m_driveId)
    , m_versions(m_driveId)
{
    m_items.insert(m_rootId,
        QJsonObject { { "id", m_rootId }, { "driveId", m_driveId }, { "name", rootName }, { "type", "FOLDER" },
            { "sizeBytes", 0 }, { "createdAt", isoUtc({}) }, { "updatedAt", isoUtc({}) } });
    m_order.append(m_rootId);
}

// The counter is raised first and never goes back, so drive "d1" hands out "d1-i1", then "d1-i2",
// and the number of a removed item is not given to a new one.
QString FakeDriveTree::nextId()
{
    return QStringLiteral("%1-i%2").arg(m_driveId).arg(++m_next);
}

// The parent id is stored without a check; a folder added under an unknown parent exists by id but
// appears in no listing reached from the root.
QString FakeDriveTree::addFolder(const QString& parentId, const QString& name, const QDateTime& updatedAt)
{
    const QString id = nextId();
    m_items.insert(id,
        QJsonObject { { "id", id }, { "driveId", m_driveId }, { "name", name }, { "type", "FOLDER" },
            { "parentId", parentId }, { "sizeBytes", 0 }, { "currentVersion", 1 }, { "createdAt", isoUtc(updatedAt) },
            { "updatedAt", isoUtc(updatedAt) } });
    m_order.append(id);
    return id;
}

// Only the size is declared: no bytes are stored, so contentOf() stays empty until
// replaceContent() supplies some. The history still starts with a first version of that size.
QString FakeDriveTree::addFile(
    const QString& parentId, const QString& name, const QString& mimeType, qint64 size, const QDateTime& updatedAt)
{
    const QString id = nextId();
    QJsonObject json { { "id", id }, { "driveId", m_driveId }, { "name", name }, { "type", "FILE" },
        { "parentId", parentId }, { "sizeBytes", size }, { "currentVersion", 1 }, { "createdAt", isoUtc(updatedAt) },
        { "updatedAt", isoUtc(updatedAt) }, { "scanStatus", "CLEAN" }, { "dlpStatus", "CLEAN" } };
    // An empty type leaves the member out, so a client sees a file of unknown type.
    if (!mimeType.isEmpty())
        json.insert("mimeType", mimeType);
    m_items.insert(id, json);
    // isoUtc() applies the default time for the JSON only, so the same fallback is repeated here
    // to give the history the same date.
    m_versions.start(id, {}, size, updatedAt.isValid() ? updatedAt : kDefaultTime);
    m_order.append(id);
    return id;
}

// Merges the members into a copy of the item and stores it back. The id should already be held:
// otherwise this would create an entry with just these members and no place in m_order, which
// children() would never list. The route handlers check for that first.
void FakeDriveTree::patch(const QString& itemId, const QJsonObject& members)
{
    QJsonObject json = m_items.value(itemId);
    for (auto it = members.begin(); it != members.end(); ++it)
        json.insert(it.key(), it.value());
    m_items.insert(itemId, json);
}

void FakeDriveTree::replaceContent(const QString& itemId, const QByteArray& content)
{
    m_contents.insert(itemId, content);
    // The history hands out the version number, so it must take the bytes before the item's JSON
    // is patched; size, hash and currentVersion then describe the same content.
    const qint64 version = m_versions.replace(itemId, content);
    patch(itemId,
        { { "sizeBytes", qint64(content.size()) }, { "contentHash", sha256Hex(content) },
            { "currentVersion", version } });
}

// Takes out this one entry everywhere. Items below a removed folder stay in the tree with their
// old parentId, so they can still be fetched by id and are listed again if the folder is put back.
void FakeDriveTree::remove(const QString& itemId)
{
    m_items.remove(itemId);
    m_contents.remove(itemId);
    m_versions.forget(itemId);
    m_order.removeAll(itemId);
}

// Does nothing for an item without an id or one already present, so the entry in the tree is never
// overwritten and m_order gets no duplicate.
void FakeDriveTree::putBack(const QJsonObject& item)
{
    const QString id = item.value("id").toString();
    if (id.isEmpty() || m_items.contains(id))
        return;
    m_items.insert(id, item);
    // remove() dropped the file's history and bytes, so a new history starts from the size in the
    // JSON alone.
    if (item.value("type").toString() == QLatin1String("FILE"))
        m_versions.start(id, {}, item.value("sizeBytes").toInteger());
    // The item returns at the end of its parent's listing, not at its former place.
    m_order.append(id);
}

QJsonObject FakeDriveTree::item(const QString& itemId) const
{
    return m_items.value(itemId);
}

// Walks m_order because a QHash has no dependable order; without it pages could repeat or skip
// items. Only direct children are returned.
QList<QJsonObject> FakeDriveTree::children(const QString& parentId) const
{
    QList<QJsonObject> found;
    for (const QString& id : m_order) {
        const QJsonObject json = m_items.value(id);
        // The root has no parentId, which reads as an empty string, so it is excluded by id to
        // keep it out of children(QString()).
        if (json.value("parentId").toString() == parentId && id != m_rootId)
            found.append(json);
    }
    return found;
}

QString FakeDriveTree::rootPath() const
{
    return QStringLiteral("/api/v1/drives/%1/root").arg(m_driveId);
}

QString FakeDriveTree::itemPath(const QString& itemId) const
{
    return QStringLiteral("/api/v1/drives/%1/items/%2").arg(m_driveId, itemId);
}

QString FakeDriveTree::childrenPath(const QString& itemId) const
{
    return itemPath(itemId) + QStringLiteral("/children");
}

void FakeDriveTree::serve(FakeService& service) const
{
    // The handlers read the tree when a request comes, through this pointer: the tree
    // must outlive the service's use of it.
    const FakeDriveTree* tree = this;
    service.on(
        "GET", rootPath(), [tree](const RecordedRequest&) { return FakeResponse::data(tree->item(tree->m_rootId)); });
    service.on(
        "GET", QStringLiteral("/api/v1/drives/%1/items/:itemId").arg(m_driveId), [tree](const RecordedRequest& r) {
            const QString id = r.params.value(QStringLiteral("itemId"));
            // item() returns an empty object for an unknown id, so the 404 has to be decided
            // beforehand.
            if (!tree->m_items.contains(id))
                return FakeResponse::error(404, QStringLiteral("Element introuvable"), QStringLiteral("NOT_FOUND"));
            return FakeResponse::data(tree->item(id));
        });
    service.on("GET", QStringLiteral("/api/v1/drives/%1/items/:itemId/children").arg(m_driveId),
        [tree](const RecordedRequest& r) {
            const QString id = r.params.value(QStringLiteral("itemId"));
            if (!tree->m_items.contains(id))
                return FakeResponse::error(404, QStringLiteral("Dossier introuvable"), QStringLiteral("NOT_FOUND"));
            // Pages count from 1, and a missing or invalid number becomes 1. A missing size also
            // becomes 1, giving one item per page.
            const int page = qMax(1, r.queryItem(QStringLiteral("page")).toInt());
            const int size = qMax(1, r.queryItem(QStringLiteral("size")).toInt());
            const QList<QJsonObject> all = tree->children(id);
            QJsonArray slice;
            // With 5 children and size 2, page 2 covers indexes 2 and 3 and page 3 only index 4; a
            // page beyond the end is an empty list, not an error. The product is computed as
            // qsizetype to avoid int overflow.
            for (qsizetype i = qsizetype(page - 1) * size; i < all.size() && i < qsizetype(page) * size; ++i)
                slice.append(all.at(i));
            return FakeResponse::page(slice, page, size, all.size());
        });
    m_versions.serve(service);
}

// Starts from the source's JSON, so patched members such as "shared" and the dates carry over;
// only id, parent and name are replaced. For a folder just the folder itself is copied, since its
// children still name the source as their parent.
QString FakeDriveTree::copyOf(const QString& itemId, const QString& parentId, const QString& name)
{
    const QString id = nextId();
    QJsonObject json = m_items.value(itemId);
    json.insert("id", id);
    json.insert("parentId", parentId);
    json.insert("name", name);
    if (json.value("type").toString() == QLatin1String("FILE")) {
        // The copy has its own history beginning at version 1, whatever version the source had
        // reached.
        json.insert("currentVersion", 1);
        const QByteArray content = m_contents.value(itemId);
        m_versions.start(id, content, json.value("sizeBytes").toInteger());
        // Avoids recording empty bytes for a source whose content was only declared by size.
        if (m_contents.contains(itemId))
            m_contents.insert(id, content);
    }
    m_items.insert(id, json);
    m_order.append(id);
    return id;
}

void FakeDriveTree::serveOperations(FakeService& service)
{
    // The handlers change the tree through this pointer long after this function has returned, so
    // the tree must neither move nor be destroyed while the service can call them. For the same
    // reason notFound is captured by value.
    FakeDriveTree* tree = this;
    const QString items = QStringLiteral("/api/v1/drives/%1/items").arg(m_driveId);
    const auto notFound
        = [] { return FakeResponse::error(404, QStringLiteral("Element introuvable"), QStringLiteral("NOT_FOUND")); };
    service.on("PATCH", items + QStringLiteral("/:itemId"), [tree, notFound](const RecordedRequest& r) {
        const QString id = r.params.value(QStringLiteral("itemId"));
        if (!tree->m_items.contains(id))
            return notFound();
        QJsonObject members;
        const QJsonObject body = r.jsonObject();
        // Only these two members are taken from the body, so a request cannot alter the id, size
        // or version. A key that is absent leaves its member unchanged: {"name": "A"} renames
        // without moving.
        for (const char* key : { "name", "parentId" }) {
            if (body.contains(QLatin1String(key)))
                members.insert(QLatin1String(key), body.value(QLatin1String(key)));
        }
        tree->patch(id, members);
        return FakeResponse::data(tree->item(id));
    });
    service.on("DELETE", items + QStringLiteral("/:itemId"), [tree, notFound](const RecordedRequest& r) {
        const QString id = r.params.value(QStringLiteral("itemId"));
        if (!tree->m_items.contains(id))
            return notFound();
        tree->remove(id);
        return FakeResponse::noContent();
    });
    service.on("POST", items + QStringLiteral("/:itemId/copy"), [tree, notFound](const RecordedRequest& r) {
        const QString id = r.params.value(QStringLiteral("itemId"));
        if (!tree->m_items.contains(id))
            return notFound();
        const QJsonObject body = r.jsonObject();
        // Without a "newName" string the copy keeps the source's name.
        const QString name = body.value("newName").toString(tree->item(id).value("name").toString());
        return FakeResponse::data(tree->item(tree->copyOf(id, body.value("parentId").toString(), name)), 201);
    });
    // Shared by the three batch routes; a move is the case where both flags are false. Each id is
    // handled separately and in order, so an unknown one lands in "failed" without stopping the
    // rest. Deleting ["a", "a"] puts the first in "deleted" and the second in "failed", because it
    // is gone by then.
    const auto batch = [tree](const RecordedRequest& r, bool deleting, bool copying) {
        const QJsonObject body = r.jsonObject();
        const QString target = body.value("targetParentId").toString();
        QJsonArray done;
        QJsonArray failed;
        for (const QJsonValue& value : body.value("ids").toArray()) {
            const QString id = value.toString();
            if (!tree->m_items.contains(id)) {
                failed.append(QJsonObject { { "id", id }, { "errorCode", "NOT_FOUND" }, { "message", "Introuvable" } });
                continue;
            }
            if (deleting) {
                tree->remove(id);
                // A deletion reports bare ids because the item no longer exists; copies and moves
                // report the full item as it is afterwards.
                done.append(id);
            } else if (copying) {
                done.append(tree->item(tree->copyOf(id, target, tree->item(id).value("name").toString())));
            } else {
                tree->patch(id, { { "parentId", target } });
                done.append(tree->item(id));
            }
        }
        if (deleting)
            return FakeResponse::data(QJsonObject { { "deleted", done }, { "failed", failed } });
        return FakeResponse::data(QJsonObject { { "succeeded", done }, { "failed", failed } });
    };
    // The suffix follows "items" without a slash, as in "/api/v1/drives/d1/items:batchDelete", so
    // the path has one segment fewer than those of single items.
    service.on("POST", items + QStringLiteral(":batchDelete"),
        [batch](const RecordedRequest& r) { return batch(r, true, false); });
    service.on("POST", items + QStringLiteral(":batchMove"),
        [batch](const RecordedRequest& r) { return batch(r, false, false); });
    service.on("POST", items + QStringLiteral(":batchCopy"),
        [batch](const RecordedRequest& r) { return batch(r, false, true); });
}

void FakeDriveTree::serveOutboxOperations(FakeService& service)
{
    FakeDriveTree* tree = this;
    const QString items = QStringLiteral("/api/v1/drives/%1/items").arg(m_driveId);
    service.on("POST", items + QStringLiteral("/:itemId/children"), [tree](const RecordedRequest& r) {
        const QString parent = r.params.value(QStringLiteral("itemId"));
        if (!tree->m_items.contains(parent))
            return FakeResponse::error(404, QStringLiteral("Dossier introuvable"), QStringLiteral("NOT_FOUND"));
        // No date is passed, so folders created by a request carry kDefaultTime.
        const QString id = tree->addFolder(parent, r.jsonObject().value("name").toString());
        return FakeResponse::data(tree->item(id), 201);
    });
    service.on("PUT", items + QStringLiteral("/:itemId/content"), [tree](const RecordedRequest& r) {
        const QString id = r.params.value(QStringLiteral("itemId"));
        if (!tree->m_items.contains(id))
            return FakeResponse::error(404, QStringLiteral("Element introuvable"), QStringLiteral("NOT_FOUND"));
        // The request body is taken as the raw file bytes. The item is read after the replacement,
        // so the answer already shows the new size, hash and version.
        tree->replaceContent(id, r.body);
        return FakeResponse::data(tree->item(id));
    });
}

// Every date is an offset from `now`, so a fixed `now` gives the same tree each time. Listings
// follow the order of the calls below, so moving a line changes what a screen shows.
FakeDriveTree FakeDriveTree::sample(const QString& driveId, const QDateTime& now)
{
    FakeDriveTree tree(driveId);
    const QString root = tree.rootId();
    const QString documents = tree.addFolder(root, QStringLiteral("Documents"), now.addDays(-3));
    const QString photos = tree.addFolder(root, QStringLiteral("Photos de vacances"), now.addSecs(-2 * 3600));
    // "shared" is not set by addFolder() or addFile(), so it has to be patched in afterwards.
    tree.patch(photos, { { "shared", true } });
    tree.addFolder(root, QStringLiteral("Projets 2026"), now.addDays(-40));
    tree.addFolder(root, QStringLiteral("Archives vides"), now.addDays(-400));
    tree.addFile(root, QStringLiteral("Budget prévisionnel 2026.xlsx"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"), 48'213,
        now.addSecs(-12 * 60));
    tree.addFile(root, QStringLiteral("Contrat cadre signé.pdf"), QStringLiteral("application/pdf"), 1'482'113,
        now.addDays(-1).addSecs(-3600));
    tree.addFile(root, QStringLiteral("Présentation client.pptx"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"), 6'291'456,
        now.addDays(-9));
    tree.addFile(root,
        QStringLiteral("Compte rendu de la réunion du comité de pilotage du 12 novembre avec les équipes.docx"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"), 88'000,
        now.addDays(-15));
    tree.addFile(root, QStringLiteral("<b>notes</b>.txt"), QStringLiteral("text/plain"), 1'200, now.addSecs(-30));
    tree.addFile(root, QStringLiteral("Teaser.mp4"), QStringLiteral("video/mp4"), 73'400'320, now.addDays(-2));
    const QString photo
        = tree.addFile(root, QStringLiteral("Plage.jpg"), QStringLiteral("image/jpeg"), 3'145'728, now.addDays(-60));
    tree.patch(photo, { { "shared", true } });
    tree.addFile(root, QStringLiteral("sauvegarde.tar.gz"), QString(), 524'288'000, now.addDays(-200));
    const QString pending = tree.addFile(root, QStringLiteral("Rapport annuel.pdf"), QStringLiteral("application/pdf"),
        2'400'000, now.addSecs(-3 * 3600));
    // Overrides the "CLEAN" that addFile() sets, giving one file still being scanned.
    tree.patch(pending, { { "scanStatus", "SCANNING" } });
    // Adding nested items last does not disturb the root's listing, since children() filters by
    // parent.
    const QString contracts = tree.addFolder(documents, QStringLiteral("Contrats"), now.addDays(-5));
    tree.addFile(documents, QStringLiteral("Lettre de mission.docx"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"), 34'000,
        now.addDays(-4));
    tree.addFile(
        documents, QStringLiteral("Facture 2026-031.pdf"), QStringLiteral("application/pdf"), 120'000, now.addDays(-6));
    tree.addFile(contracts, QStringLiteral("Contrat fournisseur.pdf"), QStringLiteral("application/pdf"), 250'000,
        now.addDays(-5));
    tree.addFile(
        photos, QStringLiteral("Coucher de soleil.png"), QStringLiteral("image/png"), 4'200'000, now.addDays(-1));
    return tree;
}

} // namespace korvane::test
