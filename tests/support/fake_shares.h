#pragma once

#include "support/fake_service.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

namespace korvane::test {

// The service's shares of items and its recipient directory, kept on a FakeService:
//   GET    /api/v1/drives/:d/items/:i/shares?page&size  the item's shares, paged
//   POST   /api/v1/drives/:d/items/:i/shares            one share (201, the share)
//   POST   /api/v1/drives/:d/items/:i/shares/batch      {"data": {"succeeded", "failed"}}
//   PATCH  /api/v1/drives/:d/items/:i/shares/:shareId   members sent replace the stored ones
//   DELETE /api/v1/drives/:d/items/:i/shares/:shareId   the share goes (204)
//   POST   /api/v1/drives/:d/items/:i/shares/deny       the deny rule (201); shares of that
//                                                       principal on the item go
//   GET    /api/v1/recipients/search?q&limit            the directory entries whose
//                                                       displayName or email contain q
// Shares are stored in the flat form (one principal per share). The fake must outlive
// the service's use.
class FakeShares {
public:
    explicit FakeShares(FakeService& service);

    void addShare(const QString& itemId, const QJsonObject& share);
    QList<QJsonObject> shares(const QString& itemId) const { return m_shares.value(itemId); }
    void addRecipient(const QJsonObject& recipient) { m_directory.append(recipient); }

    // Batch entries for these recipient ids fail with this message.
    void rejectInBatch(const QString& recipientId, const QString& message = {});
    void clearBatchRejections() { m_batchRejections.clear(); }
    // Every creating or changing call (not the listing nor the search) answers this.
    void refuseChanges(const FakeResponse& answer) { m_refusal = answer; }
    void acceptChanges() { m_refusal.reset(); }
    // Changing calls are answered after this delay.
    void setChangeDelay(int ms) { m_changeDelayMs = ms; }
    void setPageSize(int size) { m_pageSize = size; }

private:
    FakeResponse list(const RecordedRequest& request) const;
    FakeResponse grant(const RecordedRequest& request);
    FakeResponse batch(const RecordedRequest& request);
    FakeResponse update(const RecordedRequest& request);
    FakeResponse revoke(const RecordedRequest& request);
    FakeResponse deny(const RecordedRequest& request);
    FakeResponse search(const RecordedRequest& request) const;
    QJsonObject store(const QString& itemId, const QJsonObject& body, const QString& type, const QString& id,
        const QString& name);
    FakeResponse changed(FakeResponse answer) const;

    QHash<QString, QList<QJsonObject>> m_shares;
    QList<QJsonObject> m_directory;
    QHash<QString, QString> m_batchRejections;
    std::optional<FakeResponse> m_refusal;
    int m_changeDelayMs = 0;
    int m_pageSize = 0; // 0: the page size asked for
    int m_nextId = 1;
};

} // namespace korvane::test
