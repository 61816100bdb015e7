#pragma once

#include "support/fake_service.h"
#include "support/fake_version_history.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane::test {

// A drive's server tree served by the fake service (the mirror's own, apart from the
// browser tests' FakeDriveTree): the children listing, paged as the
// service pages it, and each file's content. Tests change the tree between pulls.
//   FakeMirrorTree tree(service, "d1", "root");
//   tree.addFolder("f1", "root", "Docs");
//   tree.addFile("a", "f1", "a.txt", "hello");
class FakeMirrorTree {
public:
    struct Node {
        QString id;
        QString parentId;
        QString name;
        bool folder = false;
        QByteArray content;
        // Absent: the SHA-256 of the content; an empty text: no hash sent.
        std::optional<QString> hashOverride;
        int contentStatus = 200;
        // Members sent besides the usual ones ("scanStatus", "dlpStatus", ...).
        QJsonObject extra = {};
    };

    FakeMirrorTree(FakeService& service, QString driveId, QString rootId)
        : m_driveId(std::move(driveId))
        , m_rootId(std::move(rootId))
        , m_versions(m_driveId)
    {
        service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/children"),
            [this](const RecordedRequest& request) { return children(request); });
        service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/content"),
            [this](const RecordedRequest& request) { return content(request); });
    }

    // A tree that answers only through serveAll(), with the trees of other drives.
    struct Unserved { };
    FakeMirrorTree(Unserved, QString driveId, QString rootId)
        : m_driveId(std::move(driveId))
        , m_rootId(std::move(rootId))
        , m_versions(m_driveId)
    {
    }
    // Several drives on one service: each request is answered by the tree of its drive,
    // anything else is not found. Content updates included.
    static void serveAll(FakeService& service, QList<FakeMirrorTree*> trees)
    {
        const auto treeOf = [trees](const RecordedRequest& request) -> FakeMirrorTree* {
            for (FakeMirrorTree* tree : trees) {
                if (tree->m_driveId == request.params.value(QStringLiteral("driveId")))
                    return tree;
            }
            return nullptr;
        };
        const auto notFound = [] { return FakeResponse::error(404, QStringLiteral("introuvable")); };
        service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/children"),
            [=](const RecordedRequest& r) { return treeOf(r) ? treeOf(r)->children(r) : notFound(); });
        service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/content"),
            [=](const RecordedRequest& r) { return treeOf(r) ? treeOf(r)->content(r) : notFound(); });
        service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId"),
            [=](const RecordedRequest& r) { return treeOf(r) ? treeOf(r)->item(r) : notFound(); });
        service.on("PUT", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/content"),
            [=](const RecordedRequest& r) { return treeOf(r) ? treeOf(r)->putContent(r) : notFound(); });
    }

    const QString& driveId() const { return m_driveId; }
    bool contains(const QString& id) const { return m_nodes.contains(id); }
    // Names of the files and folders below the folder, "Docs/a.txt", sorted.
    QStringList namesBelow(const QString& folderId, const QString& prefix = QString()) const
    {
        QStringList names;
        for (const QString& id : m_children.value(folderId)) {
            const Node& child = m_nodes[id];
            names.append(prefix + child.name);
            if (child.folder)
                names.append(namesBelow(id, prefix + child.name + QLatin1Char('/')));
        }
        names.sort();
        return names;
    }
    const QString& rootId() const { return m_rootId; }

    void addFolder(const QString& id, const QString& parentId, const QString& name)
    {
        m_children[parentId].append(id);
        m_nodes.insert(id, Node { id, parentId, name, true, {}, std::nullopt, 200 });
    }
    void addFile(const QString& id, const QString& parentId, const QString& name, const QByteArray& content)
    {
        m_children[parentId].append(id);
        m_nodes.insert(id, Node { id, parentId, name, false, content, std::nullopt, 200 });
        m_versions.start(id, content);
    }
    // What the outbox sends and reads for a content update: the item (GET), its content
    // replaced (PUT, a new version) and the stored versions.
    void serveContentUpdates(FakeService& service)
    {
        service.on("GET", QStringLiteral("/api/v1/drives/:driveId/items/:itemId"),
            [this](const RecordedRequest& r) { return item(r); });
        service.on("PUT", QStringLiteral("/api/v1/drives/:driveId/items/:itemId/content"),
            [this](const RecordedRequest& r) { return putContent(r); });
        m_versions.serve(service);
    }
    // A file's bytes replaced as any client's write replaces them: a new version.
    void replaceContent(const QString& id, const QByteArray& content)
    {
        m_nodes[id].content = content;
        m_versions.replace(id, content);
    }
    // Content, hash and status may be changed in place; moves go through move().
    Node& node(const QString& id) { return m_nodes[id]; }
    // Holds the answer to a folder's listing for that many milliseconds, by folder id.
    QHash<QString, int> listingDelayMs;
    // Answers a folder's listing with that error status instead, by folder id.
    QHash<QString, int> listingErrors;
    // Holds a file's download for that many milliseconds, by item id.
    QHash<QString, int> contentDelayMs;
    // A content update is stored at once and answered this much later.
    int putDelayMs = 0;
    bool nameTaken(const QString& parentId, const QString& name, const QString& except) const
    {
        for (const QString& id : m_children.value(parentId)) {
            if (id != except && m_nodes.value(id).name == name)
                return true;
        }
        return false;
    }
    void move(const QString& id, const QString& newParentId, const QString& newName)
    {
        Node& moved = m_nodes[id];
        m_children[moved.parentId].removeAll(id);
        m_children[newParentId].append(id);
        moved.parentId = newParentId;
        moved.name = newName;
    }
    void remove(const QString& id)
    {
        m_children[m_nodes.value(id).parentId].removeAll(id);
        m_nodes.remove(id);
        m_versions.forget(id);
    }

    static QString sha256(const QByteArray& bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    QJsonObject itemJson(const Node& node) const
    {
        QJsonObject json { { QStringLiteral("id"), node.id }, { QStringLiteral("driveId"), m_driveId },
            { QStringLiteral("name"), node.name },
            { QStringLiteral("type"), node.folder ? QStringLiteral("FOLDER") : QStringLiteral("FILE") },
            { QStringLiteral("parentId"), node.parentId },
            { QStringLiteral("sizeBytes"), node.folder ? 0 : qint64(node.content.size()) },
            { QStringLiteral("createdAt"), QStringLiteral("2024-01-01T00:00:00Z") },
            { QStringLiteral("updatedAt"), QStringLiteral("2024-01-02T00:00:00Z") } };
        if (!node.folder) {
            const QString hash = node.hashOverride.value_or(sha256(node.content));
            if (!hash.isEmpty())
                json.insert(QStringLiteral("contentHash"), hash);
            json.insert(QStringLiteral("currentVersion"), qMax<qint64>(1, m_versions.currentVersion(node.id)));
        }
        for (auto it = node.extra.constBegin(); it != node.extra.constEnd(); ++it)
            json.insert(it.key(), it.value());
        return json;
    }

private:
    FakeResponse item(const RecordedRequest& r) const
    {
        const auto it = m_nodes.constFind(r.params.value(QStringLiteral("itemId")));
        return it == m_nodes.constEnd() ? FakeResponse::error(404, QStringLiteral("introuvable"))
                                        : FakeResponse::data(itemJson(*it));
    }
    FakeResponse putContent(const RecordedRequest& r)
    {
        const QString id = r.params.value(QStringLiteral("itemId"));
        if (!m_nodes.contains(id) || m_nodes.value(id).folder)
            return FakeResponse::error(404, QStringLiteral("introuvable"));
        replaceContent(id, r.body);
        return FakeResponse::data(itemJson(m_nodes.value(id))).withDelay(putDelayMs);
    }
    FakeResponse children(const RecordedRequest& request) const
    {
        const QString parent = request.params.value(QStringLiteral("itemId"));
        if (listingErrors.contains(parent))
            return FakeResponse::error(listingErrors.value(parent), QStringLiteral("refuse"));
        const int page = qMax(1, request.queryItem(QStringLiteral("page")).toInt());
        const int size = qMax(1, request.queryItem(QStringLiteral("size")).toInt());
        // Only the page's own entries are looked up: a folder of 100,000 items is listed
        // in 1,000 pages.
        const QList<QString> listed = m_children.value(parent);
        QJsonArray items;
        for (qsizetype i = qsizetype(page - 1) * size; i < listed.size() && i < qsizetype(page) * size; ++i)
            items.append(itemJson(*m_nodes.constFind(listed[i])));
        // Taken now, as the service takes it, and answered after the delay.
        return FakeResponse::page(items, page, size, listed.size()).withDelay(listingDelayMs.value(parent, 0));
    }

    FakeResponse content(const RecordedRequest& request) const
    {
        const auto it = m_nodes.constFind(request.params.value(QStringLiteral("itemId")));
        if (it == m_nodes.constEnd() || it->folder)
            return FakeResponse::error(404, QStringLiteral("introuvable"));
        if (it->contentStatus != 200)
            return FakeResponse::error(it->contentStatus, QStringLiteral("indisponible"));
        return FakeResponse::raw(200, it->content, "application/octet-stream").withDelay(contentDelayMs.value(it->id, 0));
    }

    QString m_driveId;
    QString m_rootId;
    QHash<QString, QList<QString>> m_children; // in listing order
    QHash<QString, Node> m_nodes;
    FakeVersionHistory m_versions;
};

} // namespace korvane::test
