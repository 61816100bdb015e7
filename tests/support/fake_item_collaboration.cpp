/*
 * Keeps the comments, tags, locks and version pins of one drive's items in memory and answers the
 * service calls on them. The direct methods and the handlers registered by serve() work on the
 * same tables, so what a test sets up is what the service answers, and what a client changes can
 * be read back. Items need no registration: an item never mentioned has no comments and no tags,
 * and its lock answers 404. The handlers capture `this`, so the object must stay alive and in
 * place while the service may call them.
 */
#include "support/fake_item_collaboration.h"

#include <QJsonArray>

namespace korvane::test {

FakeItemCollaboration::FakeItemCollaboration(QString driveId, QString userId)
    : m_driveId(std::move(driveId))
    , m_userId(std::move(userId))
{
}

QString FakeItemCollaboration::addComment(
    const QString& itemId, const QString& author, const QString& message, const QDateTime& at)
{
    // The counter is shared by all items, so a comment id is unique across threads and
    // markCommentDeleted() can do without the item id.
    const QString id = QStringLiteral("c%1").arg(m_nextComment++);
    m_comments[itemId].append(QJsonObject { { "id", id }, { "itemId", itemId }, { "authorUserId", author },
        { "message", message }, { "createdAt", at.toUTC().toString(Qt::ISODate) } });
    return id;
}

// The comment keeps its place in the thread, flagged "deleted" and without its text, so listings
// still show it. An unknown id changes nothing, and the DELETE call built on this answers 204
// either way.
void FakeItemCollaboration::markCommentDeleted(const QString& commentId)
{
    for (QList<QJsonObject>& thread : m_comments) {
        for (QJsonObject& comment : thread) {
            if (comment.value("id").toString() == commentId) {
                comment.insert("deleted", true);
                comment.remove("message");
            }
        }
    }
}

// Passing nullopt releases the item; any other value replaces the lock it had.
void FakeItemCollaboration::setLock(const QString& itemId, const std::optional<QJsonObject>& lock)
{
    if (lock)
        m_locks.insert(itemId, *lock);
    else
        m_locks.remove(itemId);
}

std::optional<QJsonObject> FakeItemCollaboration::lock(const QString& itemId) const
{
    if (!m_locks.contains(itemId))
        return std::nullopt;
    return m_locks.value(itemId);
}

void FakeItemCollaboration::serve(FakeService& service)
{
    // The drive id is written into the path and is not a parameter, so the handlers never look at
    // the drive.
    const QString item = QStringLiteral("/api/v1/drives/") + m_driveId + QStringLiteral("/items/:itemId");
    service.on("GET", item + "/comments", [this](const RecordedRequest& r) {
        QJsonArray list;
        for (const QJsonObject& comment : m_comments.value(r.params.value("itemId")))
            list.append(comment);
        return FakeResponse::data(list);
    });
    service.on("POST", item + "/comments", [this](const RecordedRequest& r) {
        // The new id is not sent back: the answer is a bare 201, and a client sees the comment in
        // its next listing. Its time is addComment()'s default, "2024-03-07T09:05:00Z".
        addComment(r.params.value("itemId"), m_userId, r.jsonObject().value("message").toString());
        return FakeResponse::withStatus(201);
    });
    service.on("PATCH", item + "/comments/:commentId", [this](const RecordedRequest& r) {
        // Iterates by reference so that the edit reaches the stored comment. Only the thread of
        // the item in the path is searched, so a comment id belonging to another item answers 404.
        for (QJsonObject& comment : m_comments[r.params.value("itemId")]) {
            if (comment.value("id").toString() == r.params.value("commentId")) {
                comment.insert("message", r.jsonObject().value("message"));
                comment.insert("edited", true);
                return FakeResponse::withStatus(200);
            }
        }
        return FakeResponse::error(404, QStringLiteral("Commentaire introuvable"));
    });
    service.on("DELETE", item + "/comments/:commentId", [this](const RecordedRequest& r) {
        markCommentDeleted(r.params.value("commentId"));
        return FakeResponse::noContent();
    });
    service.on("GET", item + "/tags", [this](const RecordedRequest& r) {
        QJsonArray list;
        for (const QString& name : m_tags.value(r.params.value("itemId")))
            list.append(QJsonObject { { "name", name } });
        return FakeResponse::data(list);
    });
    service.on("POST", item + "/tags", [this](const RecordedRequest& r) {
        // Repeated names are kept: posting "x" twice lists it twice, and a single DELETE of "x"
        // takes both away.
        m_tags[r.params.value("itemId")].append(r.jsonObject().value("name").toString());
        return FakeResponse::withStatus(201);
    });
    service.on("DELETE", item + "/tags/:name", [this](const RecordedRequest& r) {
        m_tags[r.params.value("itemId")].removeAll(r.params.value("name"));
        return FakeResponse::noContent();
    });
    service.on("GET", item + "/lock", [this](const RecordedRequest& r) {
        const QString itemId = r.params.value("itemId");
        if (!m_locks.contains(itemId))
            return FakeResponse::error(404, QStringLiteral("Aucun verrou"));
        return FakeResponse::data(m_locks.value(itemId));
    });
    service.on("POST", item + "/lock", [this](const RecordedRequest& r) {
        const QString itemId = r.params.value("itemId");
        // Token and expiry are predictable: item "f1" gets "t-f1", until 09:10. The insert below
        // replaces a lock set earlier, so an item holds at most one.
        const QJsonObject lock { { "token", "t-" + itemId }, { "itemId", itemId }, { "ownerUserId", m_userId },
            { "timeoutSeconds", 300 }, { "expiresAt", "2024-03-07T09:10:00Z" } };
        m_locks.insert(itemId, lock);
        return FakeResponse::data(lock);
    });
    service.on("PUT", item + "/lock", [this](const RecordedRequest& r) {
        const QString itemId = r.params.value("itemId");
        if (!m_locks.contains(itemId))
            return FakeResponse::error(404, QStringLiteral("Aucun verrou"));
        // Renewal moves the expiry from the 09:10 of a fresh lock to a fixed 09:15, which lets a
        // test tell the two apart; the token and owner stay.
        m_locks[itemId].insert("expiresAt", "2024-03-07T09:15:00Z");
        return FakeResponse::data(m_locks.value(itemId));
    });
    service.on("DELETE", item + "/lock", [this](const RecordedRequest& r) {
        m_locks.remove(r.params.value("itemId"));
        return FakeResponse::noContent();
    });
    service.on("PUT", item + "/versions/:n/pin", [this](const RecordedRequest& r) {
        // Pins are kept as "itemId/n", for instance "f1/3". Being a set, it holds a version pinned
        // twice once, and removing a pin that is not there does no harm.
        m_pinned.insert(r.params.value("itemId") + '/' + r.params.value("n"));
        return FakeResponse::noContent();
    });
    service.on("DELETE", item + "/versions/:n/pin", [this](const RecordedRequest& r) {
        m_pinned.remove(r.params.value("itemId") + '/' + r.params.value("n"));
        return FakeResponse::noContent();
    });
    service.on("POST", item + "/versions/:n/restore", FakeResponse::noContent());
}

} // namespace korvane::test
