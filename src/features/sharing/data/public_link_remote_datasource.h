#pragma once

#include "features/sharing/domain/public_link.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

class HttpClient;

// The settings a new link is created with; unset values are left out of the request.
struct PublicLinkCreation {
    std::optional<QString> password;
    std::optional<qint64> maxDownloads;
    std::optional<QDateTime> expiresAt;
    std::optional<QString> permission;
    bool allowWatermark = false;
    bool allowComment = false;
    bool requireAuthentication = false;
    bool disableDownload = false;
};

// A change of an existing link; unset values are not touched by the service. A removal
// wins over a value given for the same setting, so both never go out together.
struct PublicLinkChange {
    bool removePassword = false;
    std::optional<QString> password;
    bool removeMaxDownloads = false;
    std::optional<qint64> maxDownloads;
    bool removeExpiresAt = false;
    std::optional<QDateTime> expiresAt;
    std::optional<bool> allowWatermark;
    std::optional<bool> allowComment;
    std::optional<bool> requireAuthentication;
    std::optional<bool> disableDownload;
    std::optional<QString> permission;
};

// The public link of an item on the service. Errors arrive as Failures.
class PublicLinkRemoteDatasource {
public:
    // Makes the "Idempotency-Key" of a creation: a fresh random UUID v4 per call.
    using UuidGenerator = std::function<QString()>;

    explicit PublicLinkRemoteDatasource(HttpClient& client, UuidGenerator uuids = {});

    // None when the item has no link (no token, or 404).
    QCoro::Task<std::optional<PublicLink>> get(QString driveId, QString itemId);
    // A link with every option at its default: no password, no expiry, no limit.
    QCoro::Task<PublicLink> create(QString driveId, QString itemId);
    QCoro::Task<PublicLink> create(QString driveId, QString itemId, PublicLinkCreation settings);
    QCoro::Task<PublicLink> update(QString driveId, QString itemId, PublicLinkChange change);
    QCoro::Task<> revoke(QString driveId, QString itemId);

    // The request bodies as sent, JSON text with the members in the service's order.
    static QByteArray creationBody(const PublicLinkCreation& settings);
    static QByteArray changeBody(const PublicLinkChange& change);

private:
    QString newIdempotencyKey() const;

    HttpClient& m_client;
    UuidGenerator m_uuids;
};

} // namespace korvane
