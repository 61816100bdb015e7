#pragma once

#include "support/fake_service.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One drive's change journal served by the loopback fake service the way the real
// service answers its delta endpoints: "/api/v1/drives/<id>/delta" (the changes after
// a cursor, at most "max_items") and "/api/v1/drives/<id>/delta/snapshot" (the live
// items, page by page, as creation changes, all pages tied to the cursor of page 0).
//
//   FakeDeltaJournal journal(QStringLiteral("d1"));
//   journal.put(QStringLiteral("f1"), {{"name", "Docs"}, {"itemType", "FOLDER"}});
//   journal.serve(service);
//   ... sync ...
//   journal.remove(QStringLiteral("f1"));          // the next delta carries ITEM_DELETED
//   journal.expireCursorsBelow(journal.head());    // older cursors get 410 CURSOR_EXPIRED
//
// Answers are built at request time; the journal must outlive the service's use of it.
namespace korvane::test {

class FakeDeltaJournal {
public:
    explicit FakeDeltaJournal(QString driveId);

    const QString& driveId() const { return m_driveId; }
    // The sequence number of the newest change (0 for an empty journal).
    qint64 head() const { return m_head; }

    // Creates or updates a live item: the journal gets an "ITEM_UPDATED" change whose
    // payload is the item's attributes ("name", "parentId", "itemType", ...).
    qint64 put(const QString& itemId, const QJsonObject& attributes);
    // Deletes a live item: the journal gets an "ITEM_DELETED" change.
    qint64 remove(const QString& itemId);
    // Any change, left as given; the live items do not move.
    qint64 append(const QString& changeType, const std::optional<QString>& itemId, const QJsonObject& payload = {});
    // Forgets an item without any change in the journal, as when the journal was pruned.
    void dropSilently(const QString& itemId);

    // Delta requests with a cursor below this one answer 410 with code "CURSOR_EXPIRED".
    void expireCursorsBelow(qint64 cursor) { m_oldestValidCursor = cursor; }
    // Items per snapshot page, whatever the client asks for (0: the client's "size").
    void setSnapshotPageSize(int size) { m_snapshotPageSize = size; }

    QString deltaPath() const;
    QString snapshotPath() const;
    void serve(FakeService& service) const;

private:
    struct Change {
        qint64 seq;
        QString type;
        std::optional<QString> itemId;
        QJsonObject payload;
    };
    struct LiveItem {
        QString id;
        QJsonObject attributes;
        qint64 seq;
    };

    FakeResponse deltaAnswer(const RecordedRequest& request) const;
    FakeResponse snapshotAnswer(const RecordedRequest& request) const;
    static QJsonObject changeJson(
        qint64 seq, const QString& type, const std::optional<QString>& itemId, const QJsonObject& payload);

    QString m_driveId;
    qint64 m_head = 0;
    qint64 m_oldestValidCursor = 0;
    int m_snapshotPageSize = 0;
    QList<Change> m_changes;
    QList<LiveItem> m_items;
};

} // namespace korvane::test
