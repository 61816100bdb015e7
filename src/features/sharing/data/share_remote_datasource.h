#pragma once

#include "features/sharing/domain/batch_share_result.h"
#include "features/sharing/domain/recipient.h"
#include "features/sharing/domain/share.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

class HttpClient;

// The sharing calls of an item's owner: its shares, batch shares, deny rules, the
// recipient search and the ownership transfer. Errors of the service arrive as Failures;
// a response member of the wrong kind as json::JsonFormatError. Every call that creates
// something carries a fresh "Idempotency-Key"; only the client's own replay of that
// request (after a refreshed token) sends the same key again.
class ShareRemoteDatasource {
public:
    using UuidGenerator = std::function<QString()>;

    static constexpr int kPageSize = 100;
    static constexpr int kMaxPages = 50;
    static constexpr int kMaxShares = kPageSize * kMaxPages;
    static constexpr int kSearchLimit = 10;

    // Without a generator, keys come from QUuid.
    explicit ShareRemoteDatasource(HttpClient& client, UuidGenerator uuids = {});

    // Every share of the item, page by page, in the service's order: at most kMaxPages
    // requests and kMaxShares shares, stopping at the announced last page or at an empty
    // page.
    QCoro::Task<QList<Share>> list(QString driveId, QString itemId);
    QCoro::Task<Share> grant(QString driveId, QString itemId, SharePermission permission, QString principalId,
        SharePrincipalType principalType, QString recipientName, std::optional<QString> note, bool disableDownload);
    QCoro::Task<BatchShareResult> createSharesBatch(QString driveId, QString itemId, SharePermission permission,
        QList<BatchShareRecipient> recipients, std::optional<QString> note, bool disableDownload);
    // Members left out are left alone: an update cannot clear an expiry or a note.
    QCoro::Task<> update(QString driveId, QString itemId, QString shareId, std::optional<SharePermission> permission,
        std::optional<QDateTime> expiresAt = std::nullopt, std::optional<bool> disableDownload = std::nullopt,
        std::optional<QString> note = std::nullopt);
    QCoro::Task<> revoke(QString driveId, QString itemId, QString shareId);
    QCoro::Task<Share> createDenyRule(QString driveId, QString itemId, QString principalId,
        SharePrincipalType principalType);
    // Unfiltered: the search state holder keeps what can receive a share.
    QCoro::Task<QList<Recipient>> searchRecipients(QString q);
    QCoro::Task<> transferOwnership(QString driveId, QString itemId, QString newOwnerUserId);

private:
    QString newIdempotencyKey() const;

    HttpClient& m_client;
    UuidGenerator m_uuids;
};

} // namespace korvane
