/*
 * Answers a thumbnail request from memory, or starts a download and answers later through ready().
 * request() inserts a pending entry before fetch() runs, and fetch() fills or erases that entry.
 * m_entries and m_order hold the same keys and m_bytes counts the bytes of the filled entries, so
 * a removal has to update them together.
 */
#include "features/sharing/application/public_thumbnail_cache.h"

#include "core/common/fire_and_forget.h"
#include "features/sharing/data/public_consumer_remote_datasource.h"

#include <QPointer>

namespace korvane {

PublicThumbnailCache::PublicThumbnailCache(PublicConsumerRemoteDatasource& datasource, QObject* parent)
    : QObject(parent)
    , m_datasource(datasource)
{
}

std::optional<QByteArray> PublicThumbnailCache::request(const QString& token, const QString& path,
    const std::optional<QString>& session, std::optional<qint64> sizeBytes)
{
    const QString key = keyOf(token, path);
    const auto found = m_entries.constFind(key);
    // A pending entry of the same size gives none without a second fetch; another size, or an
    // unknown one, drops the entry first.
    if (found != m_entries.cend() && sizeBytes == found->sizeBytes)
        return found->pending ? std::nullopt : std::optional<QByteArray>(found->bytes);
    if (found != m_entries.cend())
        drop(key);
    if (!worthFetching(sizeBytes))
        return std::nullopt;
    while (m_entries.size() >= kMaxEntries)
        dropOldest();
    const quint64 serial = ++m_serial;
    m_entries.insert(key, Entry { QByteArray(), true, serial, *sizeBytes });
    m_order.append(key);
    fireAndForget(fetch(key, token, path, session, serial), QStringLiteral("vignette publique"));
    return std::nullopt;
}

void PublicThumbnailCache::dropOldest()
{
    if (m_order.isEmpty())
        return;
    drop(m_order.first());
}

void PublicThumbnailCache::drop(const QString& key)
{
    m_bytes -= m_entries.value(key).bytes.size();
    m_entries.remove(key);
    m_order.removeOne(key);
}

QCoro::Task<> PublicThumbnailCache::fetch(
    QString key, QString token, QString path, std::optional<QString> session, quint64 serial)
{
    const QPointer<PublicThumbnailCache> self(this);
    QByteArray bytes;
    bool failed = false;
    try {
        const PublicProgress noProgress;
        const QByteArray received
            = co_await m_datasource.downloadContent(token, session, path, noProgress, kMaxFileBytes);
        bytes = received;
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // The entry may have been dropped, or dropped and asked for again, meanwhile.
    const auto it = m_entries.find(key);
    // If serial 5 was dropped and the key asked for again as serial 6, the answer to 5 stops here
    // and leaves 6 alone.
    if (it == m_entries.end() || it->serial != serial)
        co_return;
    if (failed) {
        // A pending entry has no bytes counted, so m_bytes needs no change.
        m_entries.erase(it);
        m_order.removeOne(key);
        co_return;
    }
    it->bytes = bytes;
    it->pending = false;
    m_bytes += bytes.size();
    // Sixteen pictures of 4 MiB reach the limit exactly and stay; a seventeenth drops the oldest,
    // while the picture just stored is kept.
    while (m_bytes > kMaxBytes && m_order.size() > 1 && m_order.first() != key)
        dropOldest();
    Q_EMIT ready(key);
}

} // namespace korvane

#include "moc_public_thumbnail_cache.cpp"
