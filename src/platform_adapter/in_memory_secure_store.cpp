/*
 * Runs each store operation in the same steps: log it, wait while the store is held, then fail or
 * act on the values. The failure flags and values are looked at only after the wait. A test can
 * therefore change them while an operation is pending and see the change take effect.
 */
#include "platform_adapter/in_memory_secure_store.h"

#include "platform_adapter/secure_store_error.h"

#include <QCoroSignal>

namespace korvane {

std::optional<QString> InMemorySecureStore::value(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void InMemorySecureStore::release()
{
    // Cleared before the signal: operations resumed by it may start others, which must not wait
    // for a signal already sent.
    m_held = false;
    Q_EMIT released();
}

QCoro::Task<> InMemorySecureStore::waitWhileHeld()
{
    // Tested once, so a resumed operation goes on even if hold() was called again.
    if (!m_held)
        co_return;
    ++m_pending;
    co_await qCoro(this, &InMemorySecureStore::released);
    --m_pending;
}

QCoro::Task<std::optional<QString>> InMemorySecureStore::readEntry(QString key)
{
    m_operations.append(QStringLiteral("read ") + key);
    co_await waitWhileHeld();
    if (m_failReads)
        throw SecureStoreError(QStringLiteral("read refused for ") + key);
    // An override may itself hold nothing; the key then reads as absent even when a value is
    // stored.
    const auto override = m_readOverrides.constFind(key);
    if (override != m_readOverrides.constEnd())
        co_return *override;
    co_return value(key);
}

QCoro::Task<> InMemorySecureStore::writeEntry(QString key, QString value)
{
    m_operations.append(QStringLiteral("write ") + key);
    co_await waitWhileHeld();
    if (m_failWrites)
        throw SecureStoreError(QStringLiteral("write refused for ") + key);
    m_values.insert(key, value);
}

QCoro::Task<> InMemorySecureStore::deleteEntry(QString key)
{
    m_operations.append(QStringLiteral("delete ") + key);
    co_await waitWhileHeld();
    if (m_failDeletes)
        throw SecureStoreError(QStringLiteral("delete refused for ") + key);
    m_values.remove(key);
}

QCoro::Task<> InMemorySecureStore::deleteAllEntries()
{
    m_operations.append(QStringLiteral("deleteAll"));
    co_await waitWhileHeld();
    if (m_failDeletes)
        throw SecureStoreError(QStringLiteral("deleteAll refused"));
    m_values.clear();
}

} // namespace korvane

#include "moc_in_memory_secure_store.cpp"
