#pragma once

#include "core/common/lifetime_guard.h"

#include <QDateTime>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace korvane {

class SecureStore;

// Keeper of the session's tokens in the secure store, with an in-memory copy that always
// holds the newest values: a session goes on for the life of the process even when the
// store refuses to persist them, and reads never wait behind a pending write of a value
// this process set. Saves and clear() never throw; a read of a value that is not in
// memory throws SecureStoreUnavailableError when the store does not answer. An operation
// still waiting on the store when the storage is destroyed ends without touching it (the
// store itself is kept until then).
class SecureTokenStorage {
public:
    static inline const QString accessTokenKey = QStringLiteral("korvane.auth.access_token");
    static inline const QString refreshTokenKey = QStringLiteral("korvane.auth.refresh_token");
    static inline const QString accessTokenExpiryKey = QStringLiteral("korvane.auth.access_token_expiry");
    static inline const QString appTokenKey = QStringLiteral("korvane.auth.app_token");
    static inline const QString appTokenIdKey = QStringLiteral("korvane.auth.app_token_id");
    static inline const QString idTokenKey = QStringLiteral("korvane.auth.id_token"); // only ever deleted

    explicit SecureTokenStorage(std::shared_ptr<SecureStore> store);

    // The cached value when there is one; none after clear(); else the stored value. A
    // stored token that could add lines to a request (see isPlainToken) reads as none.
    QCoro::Task<std::optional<QString>> readAccessToken();
    QCoro::Task<std::optional<QString>> readRefreshToken();
    QCoro::Task<std::optional<QString>> readAppToken();
    QCoro::Task<std::optional<QString>> readAppTokenId();
    // Stored text that is not an ISO-8601 date-time reads as none.
    QCoro::Task<std::optional<QDateTime>> readAccessTokenExpiry();

    // Caches the three values, resets the cleared flag, then writes refresh token,
    // access token and expiry, each with read-back verification. Without an expiry
    // (see accessTokenExpiry()) the stored expiry is deleted, as by saveAccessToken.
    QCoro::Task<> save(QString accessToken, std::optional<QDateTime> expiresAt, QString refreshToken);
    // Caches both; writes the token, then the expiry, or deletes the stored expiry when
    // none is given.
    QCoro::Task<> saveAccessToken(QString token, std::optional<QDateTime> expiresAt);
    QCoro::Task<> saveAppToken(QString id, QString token);
    // Empties the cache, sets the cleared flag and deletes every session key.
    QCoro::Task<> clear();

    bool isCleared() const { return m_cleared; }

private:
    // A stored token that is not a plain token (isPlainToken) reads as none.
    QCoro::Task<std::optional<QString>> readCached(std::optional<QString>* cache, QString key, bool isToken);
    // Up to two attempts of write then read-back; true when one matched.
    QCoro::Task<bool> writeVerified(QString key, QString value);
    QCoro::Task<> writeExpiry(std::optional<QDateTime> expiresAt);

    std::shared_ptr<SecureStore> m_store;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    std::optional<QDateTime> m_accessTokenExpiry;
    // Whether m_accessTokenExpiry is the truth even when empty (set by this process, or
    // read from the store), so that a token without expiry does not send every request
    // to the store.
    bool m_accessTokenExpiryKnown = false;
    std::optional<QString> m_appToken;
    std::optional<QString> m_appTokenId;
    bool m_cleared = false;
    LifetimeGuard m_guard;
};

} // namespace korvane
