#pragma once

#include "support/fake_service.h"
#include "support/fake_version_history.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// One drive's folder tree served by the loopback fake service the way the real service
// answers: its root, any item, and each folder's children page by page.
//
//   FakeDriveTree tree(QStringLiteral("d1"));
//   const QString docs = tree.addFolder(tree.rootId(), QStringLiteral("Documents"));
//   tree.addFile(docs, QStringLiteral("Budget.xlsx"), QStringLiteral("application/vnd.ms-excel"), 48'000);
//   tree.serve(service);
//
// Answers are built from the tree at request time, so a test may change the tree and
// refresh. A test re-scripts one route after serve() to delay or fail it (routes are
// tried newest first): service.on("GET", tree.rootPath(), FakeResponse::error(503, "x")).
namespace korvane::test {

class FakeDriveTree {
public:
    explicit FakeDriveTree(QString driveId, QString rootName = QStringLiteral("Mon drive"));

    const QString& driveId() const { return m_driveId; }
    QString rootId() const { return m_rootId; }

    // The new item's id. Dates default to a fixed time in 2026; files are scanned clean.
    QString addFolder(const QString& parentId, const QString& name, const QDateTime& updatedAt = {});
    QString addFile(const QString& parentId, const QString& name, const QString& mimeType, qint64 size,
        const QDateTime& updatedAt = {});
    // Replaces members of an item's JSON form ("shared", "scanStatus", ...).
    void patch(const QString& itemId, const QJsonObject& members);
    void remove(const QString& itemId);
    // An item taken out earlier comes back under its own id (a restore from the trash).
    void putBack(const QJsonObject& item);

    QJsonObject item(const QString& itemId) const;
    QList<QJsonObject> children(const QString& parentId) const;

    QString rootPath() const;
    QString itemPath(const QString& itemId) const;
    QString childrenPath(const QString& itemId) const;
    // Routes "/api/v1/drives/<driveId>/root", ".../items/:id" and ".../items/:id/children",
    // and the files' stored versions (FakeVersionHistory).
    void serve(FakeService& service) const;
    // The item operations, applied to the tree: rename and move (PATCH), delete (to
    // nowhere: the tree has no trash), copy, and the three batches. Ids the tree does
    // not hold fail with NOT_FOUND, one by one in the batches.
    void serveOperations(FakeService& service);
    // The rest of what the outbox sends: a folder created in a folder (POST children)
    // and a file's content replaced (PUT content, the new bytes kept in contentOf() and
    // as the file's next version).
    void serveOutboxOperations(FakeService& service);
    QByteArray contentOf(const QString& itemId) const { return m_contents.value(itemId); }
    // Replaces a file's bytes as another client's write would: a new version, a new hash.
    void replaceContent(const QString& itemId, const QByteArray& content);

    // A small tree of folders and files of every kind, for screens and screenshots:
    // folders first at the root (one shared, one empty), documents, images, an archive,
    // a name with markup in it and a very long name.
    static FakeDriveTree sample(const QString& driveId, const QDateTime& now);

private:
    QString nextId();
    QString copyOf(const QString& itemId, const QString& parentId, const QString& name);

    QString m_driveId;
    QString m_rootId;
    QHash<QString, QJsonObject> m_items;
    QHash<QString, QByteArray> m_contents;
    FakeVersionHistory m_versions;
    QList<QString> m_order;
    int m_next = 0;
};

} // namespace korvane::test
