#include "sync/soak/soak_drive.h"

#include <QCryptographicHash>
#include <QJsonArray>

namespace korvane::test {

namespace {

QString soakSha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

FakeResponse soakNotFound()
{
    return FakeResponse::error(404, QStringLiteral("Element introuvable"), QStringLiteral("NOT_FOUND"));
}

} // namespace

SoakDrive::SoakDrive(FakeService& service, QString driveId)
    : m_journal(driveId)
    , m_versions(driveId)
{
    m_nodes.insert(rootId(), Node { rootId(), {}, QStringLiteral("Mon drive"), true, {}, 1 });
    m_journal.serve(service);
    m_versions.serve(service);
    const QString items = QStringLiteral("/api/v1/drives/%1/items").arg(this->driveId());
    service.on("GET", items + QStringLiteral("/:itemId/children"),
        [this](const RecordedRequest& request) { return children(request); });
    service.on("GET", items + QStringLiteral("/:itemId"), [this](const RecordedRequest& request) {
        const auto it = m_nodes.constFind(request.params.value(QStringLiteral("itemId")));
        return it == m_nodes.constEnd() ? soakNotFound() : FakeResponse::data(itemJson(*it));
    });
    service.on("GET", items + QStringLiteral("/:itemId/content"),
        [this](const RecordedRequest& request) { return content(request); });
    service.on("POST", items + QStringLiteral("/:itemId/children"),
        [this](const RecordedRequest& request) { return createFolder(request); });
    service.on("PUT", items + QStringLiteral("/:itemId/children/:name/content"),
        [this](const RecordedRequest& request) { return upload(request); });
    service.on("PUT", items + QStringLiteral("/:itemId/content"),
        [this](const RecordedRequest& request) { return replaceContent(request); });
    service.on(
        "PATCH", items + QStringLiteral("/:itemId"), [this](const RecordedRequest& request) { return patch(request); });
    service.on("DELETE", items + QStringLiteral("/:itemId"),
        [this](const RecordedRequest& request) { return remove(request); });
    service.on("GET", QStringLiteral("/api/v1/drives/:driveId/sync/stream"), FakeResponse::eventStream());
}

QMap<QString, QByteArray> SoakDrive::files() const
{
    QMap<QString, QByteArray> all;
    for (const Node& node : m_nodes) {
        if (!node.folder)
            all.insert(pathOf(node.id), node.content);
    }
    return all;
}

QString SoakDrive::pathOf(const QString& id) const
{
    QString path;
    for (QString at = id; at != rootId(); at = m_nodes.value(at).parentId)
        path = path.isEmpty() ? m_nodes.value(at).name : m_nodes.value(at).name + QLatin1Char('/') + path;
    return path;
}

QJsonObject SoakDrive::itemJson(const Node& node) const
{
    QJsonObject json { { QStringLiteral("id"), node.id }, { QStringLiteral("driveId"), driveId() },
        { QStringLiteral("name"), node.name },
        { QStringLiteral("type"), node.folder ? QStringLiteral("FOLDER") : QStringLiteral("FILE") },
        { QStringLiteral("parentId"), node.parentId },
        { QStringLiteral("sizeBytes"), node.folder ? 0 : qint64(node.content.size()) },
        { QStringLiteral("currentVersion"), node.version },
        { QStringLiteral("createdAt"), QStringLiteral("2026-01-01T00:00:00Z") },
        { QStringLiteral("updatedAt"), QStringLiteral("2026-01-02T00:00:00Z") } };
    if (!node.folder) {
        json.insert(QStringLiteral("contentHash"), soakSha256(node.content));
        json.insert(QStringLiteral("mimeType"), QStringLiteral("text/plain"));
    }
    return json;
}

void SoakDrive::journalPut(const Node& node)
{
    ++m_edits;
    QJsonObject attributes { { QStringLiteral("name"), node.name }, { QStringLiteral("parentId"), node.parentId },
        { QStringLiteral("itemType"), node.folder ? QStringLiteral("FOLDER") : QStringLiteral("FILE") },
        { QStringLiteral("currentVersion"), node.version } };
    if (!node.folder) {
        attributes.insert(QStringLiteral("sizeBytes"), qint64(node.content.size()));
        attributes.insert(QStringLiteral("contentHash"), soakSha256(node.content));
        attributes.insert(QStringLiteral("mimeType"), QStringLiteral("text/plain"));
    }
    m_journal.put(node.id, attributes);
}

bool SoakDrive::nameTaken(const QString& parentId, const QString& name, const QString& except) const
{
    for (const QString& child : m_children.value(parentId)) {
        if (child != except && m_nodes.value(child).name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString SoakDrive::freeName(const QString& parentId, const QString& name) const
{
    if (!nameTaken(parentId, name))
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
        if (!nameTaken(parentId, candidate))
            return candidate;
    }
}

void SoakDrive::removeSubtree(const QString& id)
{
    const QList<QString> below = m_children.take(id);
    for (const QString& child : below)
        removeSubtree(child);
    for (const QByteArray& line : m_nodes.value(id).content.split('\n')) {
        if (!line.isEmpty())
            m_deletedLines.insert(line);
    }
    m_nodes.remove(id);
    m_versions.forget(id);
    m_journal.remove(id);
    ++m_edits;
}

FakeResponse SoakDrive::children(const RecordedRequest& request) const
{
    const QString parent = request.params.value(QStringLiteral("itemId"));
    if (!m_nodes.contains(parent))
        return soakNotFound();
    const int page = qMax(1, request.queryItem(QStringLiteral("page")).toInt());
    const int size = qMax(1, request.queryItem(QStringLiteral("size")).toInt());
    const QList<QString> listed = m_children.value(parent);
    QJsonArray items;
    for (qsizetype i = qsizetype(page - 1) * size; i < listed.size() && i < qsizetype(page) * size; ++i)
        items.append(itemJson(m_nodes.value(listed[i])));
    return FakeResponse::page(items, page, size, listed.size());
}

FakeResponse SoakDrive::content(const RecordedRequest& request) const
{
    const auto it = m_nodes.constFind(request.params.value(QStringLiteral("itemId")));
    if (it == m_nodes.constEnd() || it->folder)
        return soakNotFound();
    return FakeResponse::raw(200, it->content, "application/octet-stream");
}

FakeResponse SoakDrive::createFolder(const RecordedRequest& request)
{
    const QString parent = request.params.value(QStringLiteral("itemId"));
    const QString name = request.jsonObject().value(QStringLiteral("name")).toString();
    if (!m_nodes.contains(parent) || !m_nodes.value(parent).folder)
        return soakNotFound();
    if (name.isEmpty() || nameTaken(parent, name))
        return FakeResponse::error(409, QStringLiteral("Nom deja pris"), QStringLiteral("NAME_CONFLICT"));
    const Node node { QStringLiteral("n%1").arg(++m_nextId), parent, name, true, {}, 1 };
    m_nodes.insert(node.id, node);
    m_children[parent].append(node.id);
    journalPut(node);
    return FakeResponse::data(itemJson(node), 201);
}

FakeResponse SoakDrive::upload(const RecordedRequest& request)
{
    const QString parent = request.params.value(QStringLiteral("itemId"));
    const QString name = request.params.value(QStringLiteral("name"));
    if (!m_nodes.contains(parent) || !m_nodes.value(parent).folder)
        return soakNotFound();
    if (name.isEmpty())
        return FakeResponse::error(400, QStringLiteral("Nom attendu"), QStringLiteral("BAD_REQUEST"));
    if (nameTaken(parent, name) && request.queryItem(QStringLiteral("onConflict")) != QLatin1String("rename"))
        return FakeResponse::error(409, QStringLiteral("Nom deja pris"), QStringLiteral("NAME_CONFLICT"));
    const Node node { QStringLiteral("n%1").arg(++m_nextId), parent, freeName(parent, name), false, request.body, 1 };
    m_nodes.insert(node.id, node);
    m_versions.start(node.id, node.content);
    m_children[parent].append(node.id);
    journalPut(node);
    return FakeResponse::data(itemJson(node), 201).withDelay(m_uploadDelayMs);
}

FakeResponse SoakDrive::replaceContent(const RecordedRequest& request)
{
    const QString id = request.params.value(QStringLiteral("itemId"));
    if (!m_nodes.contains(id) || m_nodes.value(id).folder)
        return soakNotFound();
    Node& node = m_nodes[id];
    node.content = request.body;
    node.version = m_versions.replace(id, node.content);
    journalPut(node);
    return FakeResponse::data(itemJson(node));
}

FakeResponse SoakDrive::patch(const RecordedRequest& request)
{
    const QString id = request.params.value(QStringLiteral("itemId"));
    if (!m_nodes.contains(id) || id == rootId())
        return soakNotFound();
    const QJsonObject body = request.jsonObject();
    const Node current = m_nodes.value(id);
    const QString parent = body.value(QStringLiteral("parentId")).toString(current.parentId);
    const QString name = body.value(QStringLiteral("name")).toString(current.name);
    if (!m_nodes.contains(parent) || !m_nodes.value(parent).folder)
        return soakNotFound();
    for (QString at = parent; !at.isEmpty(); at = m_nodes.value(at).parentId) {
        if (at == id)
            return FakeResponse::error(400, QStringLiteral("Deplacement dans soi-meme"), QStringLiteral("BAD_REQUEST"));
    }
    if (name.isEmpty() || nameTaken(parent, name, id))
        return FakeResponse::error(409, QStringLiteral("Nom deja pris"), QStringLiteral("NAME_CONFLICT"));
    m_children[current.parentId].removeAll(id);
    m_children[parent].append(id);
    Node& node = m_nodes[id];
    node.parentId = parent;
    node.name = name;
    journalPut(node);
    return FakeResponse::data(itemJson(node));
}

FakeResponse SoakDrive::remove(const RecordedRequest& request)
{
    const QString id = request.params.value(QStringLiteral("itemId"));
    if (!m_nodes.contains(id) || id == rootId())
        return soakNotFound();
    m_children[m_nodes.value(id).parentId].removeAll(id);
    removeSubtree(id);
    return FakeResponse::withStatus(204);
}

} // namespace korvane::test
