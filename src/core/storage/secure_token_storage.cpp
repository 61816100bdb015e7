/*
 * Answers reads from memory when it can and from the secure store otherwise; new values go to
 * memory first and to the store after. Reads share one routine, except the expiry, for which empty
 * can be a known answer. Another call, or the destruction of the storage, may come while one waits
 * on the store. So what a wait needs is copied from the members beforehand, and the lifetime watch
 * is checked before a member is used again.
 */
#include "core/storage/secure_token_storage.h"

#include "core/common/iso_date.h"
#include "core/common/token_checks.h"
#include "core/storage/storage_log.h"
#include "platform_adapter/secure_store.h"

#include <QStringList>

#include <exception>

namespace korvane {

SecureTokenStorage::SecureTokenStorage(std::shared_ptr<SecureStore> store) : m_store(std::move(store)) {}

// An empty cache slot (including a read that gave none, or failed) is read again next
// time, so a passing store error is never taken for "no token" for good.
// Members are copied into locals before co_return: QCoro 0.8 moves from a returned lvalue.
QCoro::Task<std::optional<QString>> SecureTokenStorage::readCached(
    std::optional<QString>* cache, QString key, bool isToken)
{
    // After clear() an empty slot is the answer, so a store whose keys are not all deleted yet is
    // not asked.
    if (*cache || m_cleared) {
        std::optional<QString> cached = *cache;
        co_return cached;
    }
    // Taken before the wait: once this object is gone, neither m_store nor the slot behind cache
    // may be touched.
    const LifetimeGuard::Watch alive = m_guard.watch();
    const std::shared_ptr<SecureStore> store = m_store;
    std::optional<QString> stored = co_await store->read(key);
    // Checked before caching, so a refused value never reaches the slot and the next read asks the
    // store again. The log names the key, not the value.
    if (isToken && stored && !isPlainToken(*stored)) {
        qCWarning(lcSecureTokenStorage).noquote()
            << QStringLiteral(">>>>> [SECSTORE] valeur refusee key=%1 : pas un jeton utilisable").arg(key);
        stored.reset();
    }
    // The caller still gets the value read, but cache now points into a destroyed object.
    if (!alive)
        co_return stored;
    // A save or clear that ran meanwhile wins over what the store said before it.
    if (*cache || m_cleared) {
        std::optional<QString> cached = *cache;
        co_return cached;
    }
    *cache = stored;
    co_return stored;
}

QCoro::Task<std::optional<QString>> SecureTokenStorage::readAccessToken()
{
    return readCached(&m_accessToken, accessTokenKey, true);
}

QCoro::Task<std::optional<QString>> SecureTokenStorage::readRefreshToken()
{
    return readCached(&m_refreshToken, refreshTokenKey, true);
}

QCoro::Task<std::optional<QString>> SecureTokenStorage::readAppToken()
{
    return readCached(&m_appToken, appTokenKey, true);
}

QCoro::Task<std::optional<QString>> SecureTokenStorage::readAppTokenId()
{
    return readCached(&m_appTokenId, appTokenIdKey, false);
}

QCoro::Task<std::optional<QDateTime>> SecureTokenStorage::readAccessTokenExpiry()
{
    // A known expiry may be empty, so the flag decides and not the optional: after save() without
    // an expiry the answer is none, with no store read.
    if (m_accessTokenExpiryKnown || m_cleared) {
        std::optional<QDateTime> cached = m_accessTokenExpiry;
        co_return cached;
    }
    const LifetimeGuard::Watch alive = m_guard.watch();
    const std::shared_ptr<SecureStore> store = m_store;
    std::optional<QString> stored = co_await store->read(accessTokenExpiryKey);
    if (!alive)
        co_return stored ? parseIsoDateTime(*stored) : std::nullopt;
    // A none may be a read error: only a stored text settles the question.
    if (!m_accessTokenExpiryKnown && !m_cleared && stored) {
        // Text that does not parse leaves the expiry empty but known, so it is not read again.
        m_accessTokenExpiry = parseIsoDateTime(*stored);
        m_accessTokenExpiryKnown = true;
    }
    // Taken from the member and not from stored, so that an expiry saved during the wait is the
    // one returned.
    std::optional<QDateTime> expiry = m_accessTokenExpiry;
    co_return expiry;
}

// A write counts only when reading the key gives the same value back. A mismatch goes on to the
// next attempt without a log line, a thrown error is logged; the caller sees just false after the
// second try.
QCoro::Task<bool> SecureTokenStorage::writeVerified(QString key, QString value)
{
    // Only the store is used from here on, and kept for as long as it is.
    const std::shared_ptr<SecureStore> store = m_store;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        QString failure;
        try {
            co_await store->write(key, value);
            std::optional<QString> readBack = co_await store->read(key);
            if (readBack == value)
                co_return true;
            continue;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown error");
        }
        qCWarning(lcSecureTokenStorage).noquote()
            << QStringLiteral(">>>>> [SECSTORE] echec ecriture key=%1 tentative=%2 : %3").arg(key).arg(attempt).arg(failure);
    }
    co_return false;
}

QCoro::Task<> SecureTokenStorage::save(QString accessToken, std::optional<QDateTime> expiresAt, QString refreshToken)
{
    // Memory is filled before the first wait, so reads made while the store is still writing get
    // the new session.
    m_accessToken = accessToken;
    m_accessTokenExpiry = expiresAt;
    m_accessTokenExpiryKnown = true;
    m_refreshToken = refreshToken;
    m_cleared = false;
    const LifetimeGuard::Watch alive = m_guard.watch();
    // Written first: if the process ends partway, the store can hold the new refresh token beside
    // the older access token and expiry. A failed write does not stop the later ones.
    const bool refreshPersisted = co_await writeVerified(refreshTokenKey, refreshToken);
    if (!refreshPersisted) {
        qCWarning(lcSecureTokenStorage).noquote()
            << QStringLiteral(">>>>> [SECSTORE] refresh token NON PERSISTE apres nouvelle tentative — la session "
                              "tiendra jusqu'a la fermeture de l'application");
    }
    if (!alive)
        co_return;
    co_await writeVerified(accessTokenKey, accessToken);
    if (!alive)
        co_return;
    co_await writeExpiry(expiresAt);
}

QCoro::Task<> SecureTokenStorage::saveAccessToken(QString token, std::optional<QDateTime> expiresAt)
{
    m_accessToken = token;
    m_accessTokenExpiry = expiresAt;
    m_accessTokenExpiryKnown = true;
    const LifetimeGuard::Watch alive = m_guard.watch();
    co_await writeVerified(accessTokenKey, token);
    if (!alive)
        co_return;
    co_await writeExpiry(expiresAt);
}

// Without an expiry an older one must not stay behind: the bearer interceptor would
// keep refreshing against it.
QCoro::Task<> SecureTokenStorage::writeExpiry(std::optional<QDateTime> expiresAt)
{
    if (expiresAt) {
        const QString text = toIsoUtc(*expiresAt);
        co_await writeVerified(accessTokenExpiryKey, text);
    } else {
        const std::shared_ptr<SecureStore> store = m_store;
        co_await store->deleteKey(accessTokenExpiryKey);
    }
}

QCoro::Task<> SecureTokenStorage::saveAppToken(QString id, QString token)
{
    m_appTokenId = id;
    m_appToken = token;
    const LifetimeGuard::Watch alive = m_guard.watch();
    const bool tokenPersisted = co_await writeVerified(appTokenKey, token);
    if (!tokenPersisted) {
        qCWarning(lcSecureTokenStorage).noquote()
            << QStringLiteral(">>>>> [SECSTORE] app token NON PERSISTE apres nouvelle tentative — la session appareil "
                              "ne survivra pas au redemarrage");
    }
    if (!alive)
        co_return;
    co_await writeVerified(appTokenIdKey, id);
}

QCoro::Task<> SecureTokenStorage::clear()
{
    m_accessToken.reset();
    m_refreshToken.reset();
    m_accessTokenExpiry.reset();
    m_accessTokenExpiryKnown = false;
    m_appToken.reset();
    m_appTokenId.reset();
    // Set before the deletions start: a read already waiting on the store then sees the flag and
    // does not put the old token back in memory.
    m_cleared = true;
    const QStringList keys { accessTokenKey, refreshTokenKey, idTokenKey, accessTokenExpiryKey, appTokenKey, appTokenIdKey };
    // No member is used past this point, so the deletions do not depend on the storage staying
    // alive.
    const std::shared_ptr<SecureStore> store = m_store;
    for (const QString& key : keys)
        co_await store->deleteKey(key);
}

} // namespace korvane
