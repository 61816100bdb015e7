/*
 * Keeps two views of one drive: an append-only list of numbered changes and the list of items
 * alive now. put() and remove() update both, append() touches only the changes and dropSilently()
 * only the items. Delta requests are answered from the changes and snapshot requests from the
 * items, with the sequence number as the cursor that links the two.
 */
#include "support/fake_delta_journal.h"

#include <QJsonArray>

namespace korvane::test {

FakeDeltaJournal::FakeDeltaJournal(QString driveId)
    : m_driveId(std::move(driveId))
{
}

qint64 FakeDeltaJournal::append(
    const QString& changeType, const std::optional<QString>& itemId, const QJsonObject& payload)
{
    // Numbers start at 1 and rise by one, so the list stays sorted by seq; deltaAnswer() relies on
    // that to stop early and to use the last seq as its cursor.
    m_changes.append(Change { ++m_head, changeType, itemId, payload });
    return m_head;
}

// Merges into an item already held: attributes not named here keep their value and the item keeps
// its place in the list. The change carries only the attributes given, while a later snapshot
// shows the merged set.
qint64 FakeDeltaJournal::put(const QString& itemId, const QJsonObject& attributes)
{
    const qint64 seq = append(QStringLiteral("ITEM_UPDATED"), itemId, attributes);
    for (LiveItem& item : m_items) {
        if (item.id == itemId) {
            for (auto it = attributes.begin(); it != attributes.end(); ++it)
                item.attributes.insert(it.key(), it.value());
            item.seq = seq;
            return seq;
        }
    }
    m_items.append(LiveItem { itemId, attributes, seq });
    return seq;
}

qint64 FakeDeltaJournal::remove(const QString& itemId)
{
    dropSilently(itemId);
    // Appended even when no live item had this id, so a test can announce the deletion of
    // something the journal never held.
    return append(QStringLiteral("ITEM_DELETED"), itemId);
}

void FakeDeltaJournal::dropSilently(const QString& itemId)
{
    m_items.removeIf([&](const LiveItem& item) { return item.id == itemId; });
}

QString FakeDeltaJournal::deltaPath() const
{
    return QStringLiteral("/api/v1/drives/%1/delta").arg(m_driveId);
}

QString FakeDeltaJournal::snapshotPath() const
{
    return deltaPath() + QStringLiteral("/snapshot");
}

QJsonObject FakeDeltaJournal::changeJson(
    qint64 seq, const QString& type, const std::optional<QString>& itemId, const QJsonObject& payload)
{
    QJsonObject json { { QStringLiteral("sequenceNumber"), seq }, { QStringLiteral("changeType"), type },
        { QStringLiteral("payload"), payload } };
    // A change without an item leaves the member out instead of sending null.
    if (itemId)
        json.insert(QStringLiteral("itemId"), *itemId);
    return json;
}

FakeResponse FakeDeltaJournal::deltaAnswer(const RecordedRequest& request) const
{
    // A missing or unreadable cursor converts to 0, which means from the first change.
    const qint64 cursor = request.queryItem(QStringLiteral("cursor")).toLongLong();
    if (cursor < m_oldestValidCursor)
        return FakeResponse::error(410, QStringLiteral("Curseur expiré"), QStringLiteral("CURSOR_EXPIRED"));
    const int maxItems = qMax(1, request.queryItem(QStringLiteral("max_items")).toInt());
    QJsonArray changes;
    qint64 next = cursor;
    bool hasMore = false;
    for (const Change& change : m_changes) {
        if (change.seq <= cursor)
            continue;
        // Checked before adding, so hasMore is true only if another change really follows. With
        // changes 1 to 5, cursor 2 and max_items 2, the answer holds 3 and 4 with nextCursor 4;
        // the next request gets 5 and hasMore false. With nothing new, nextCursor stays at the
        // given cursor.
        if (changes.size() == maxItems) {
            hasMore = true;
            break;
        }
        changes.append(changeJson(change.seq, change.type, change.itemId, change.payload));
        next = change.seq;
    }
    return FakeResponse::data(
        QJsonObject { { QStringLiteral("changes"), changes }, { QStringLiteral("nextCursor"), next },
            { QStringLiteral("hasMore"), hasMore }, { QStringLiteral("totalAvailable"), qint64(changes.size()) } });
}

FakeResponse FakeDeltaJournal::snapshotAnswer(const RecordedRequest& request) const
{
    // Pages count from 0 here, unlike the children pages of FakeDriveTree.
    const int page = qMax(0, request.queryItem(QStringLiteral("page")).toInt());
    const int size
        = m_snapshotPageSize > 0 ? m_snapshotPageSize : qMax(1, request.queryItem(QStringLiteral("size")).toInt());
    const QString givenCursor = request.queryItem(QStringLiteral("cursor"));
    // Without a cursor the answer is tied to the current head; a client that sends it back gets
    // the same value on later pages, so changes made meanwhile are still found by a delta from it.
    const qint64 cursor = givenCursor.isEmpty() ? m_head : givenCursor.toLongLong();
    QJsonArray changes;
    // Widened before multiplying to avoid int overflow. With 5 items and size 2, page 2 starts at
    // index 4, returns one item and has no more.
    const qsizetype first = qsizetype(page) * size;
    for (qsizetype i = first; i < m_items.size() && i < first + size; ++i) {
        const LiveItem& item = m_items.at(i);
        changes.append(changeJson(item.seq, QStringLiteral("ITEM_UPDATED"), item.id, item.attributes));
    }
    return FakeResponse::data(QJsonObject { { QStringLiteral("changes"), changes },
        { QStringLiteral("nextCursor"), cursor }, { QStringLiteral("hasMore"), first + size < m_items.size() },
        { QStringLiteral("totalAvailable"), qint64(m_items.size()) } });
}

void FakeDeltaJournal::serve(FakeService& service) const
{
    const FakeDeltaJournal* journal = this;
    service.on("GET", deltaPath(), [journal](const RecordedRequest& r) { return journal->deltaAnswer(r); });
    service.on("GET", snapshotPath(), [journal](const RecordedRequest& r) { return journal->snapshotAnswer(r); });
}

} // namespace korvane::test
