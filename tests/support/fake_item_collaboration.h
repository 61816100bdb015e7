#pragma once

#include "support/fake_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The comments, tags and locks of a drive's items, as the service keeps them, and the
// pins of stored versions. Comment ids are "c1", "c2"... in order of creation; a new
// comment's author is `userId`.
//
//   FakeItemCollaboration items(QStringLiteral("d1"), QStringLiteral("me"));
//   items.addComment(QStringLiteral("f1"), QStringLiteral("other"), QStringLiteral("Bonjour"));
//   items.serve(service);
namespace korvane::test {

class FakeItemCollaboration {
public:
    FakeItemCollaboration(QString driveId, QString userId);

    QString addComment(const QString& itemId, const QString& author, const QString& message,
        const QDateTime& at = QDateTime(QDate(2024, 3, 7), QTime(9, 5), Qt::UTC));
    void markCommentDeleted(const QString& commentId);
    QList<QJsonObject> comments(const QString& itemId) const { return m_comments.value(itemId); }

    void addTag(const QString& itemId, const QString& name) { m_tags[itemId].append(name); }
    QStringList tags(const QString& itemId) const { return m_tags.value(itemId); }

    // The lock object as answered; none: 404.
    void setLock(const QString& itemId, const std::optional<QJsonObject>& lock);
    std::optional<QJsonObject> lock(const QString& itemId) const;

    // Versions whose pin the service holds, as "itemId/n".
    QSet<QString> pinnedVersions() const { return m_pinned; }

    // ".../items/:itemId/comments[/:id]", ".../tags[/:name]", ".../lock" and the version
    // pin and restore calls (restore answers 204 and changes nothing here).
    void serve(FakeService& service);

private:
    QString m_driveId;
    QString m_userId;
    int m_nextComment = 1;
    QHash<QString, QList<QJsonObject>> m_comments;
    QHash<QString, QStringList> m_tags;
    QHash<QString, QJsonObject> m_locks;
    QSet<QString> m_pinned;
};

} // namespace korvane::test
