#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

class PublicConsumerRemoteDatasource;

// The pictures of shared folders' thumbnails, one cache for the application's run so that
// coming back to a folder shows its pictures without asking again. The interface only
// gives whole files, so only files of a known, moderate size are fetched; one request per
// token and path (a link's paths never answer for another link's), kept in insertion
// order, at most kMaxEntries and kMaxBytes, the oldest dropped first. A failed fetch is
// forgotten, so that a later build of the listing asks again; a file listed with another
// size than the one fetched has changed and is fetched anew. Visitors' requests are
// anonymous, so nothing here belongs to the signed-in account.
class PublicThumbnailCache : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 128;
    static constexpr qint64 kMaxBytes = 64 * 1024 * 1024;
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

    explicit PublicThumbnailCache(PublicConsumerRemoteDatasource& datasource, QObject* parent = nullptr);

    static QString keyOf(const QString& token, const QString& path) { return token + QStringLiteral("::") + path; }
    static bool worthFetching(std::optional<qint64> sizeBytes)
    {
        return sizeBytes && *sizeBytes > 0 && *sizeBytes <= kMaxFileBytes;
    }

    // The picture's bytes once fetched; none while the fetch runs or when the file is not
    // worth fetching. The first call for a key starts its fetch.
    std::optional<QByteArray> request(const QString& token, const QString& path, const std::optional<QString>& session,
        std::optional<qint64> sizeBytes);

    bool contains(const QString& key) const { return m_entries.contains(key); }
    int count() const { return int(m_entries.size()); }
    qint64 bytes() const { return m_bytes; }

Q_SIGNALS:
    // A picture arrived for `key`.
    void ready(const QString& key);

private:
    struct Entry {
        QByteArray bytes;
        bool pending = true;
        quint64 serial = 0;
        qint64 sizeBytes = 0;
    };

    QCoro::Task<> fetch(QString key, QString token, QString path, std::optional<QString> session, quint64 serial);
    void dropOldest();
    void drop(const QString& key);

    PublicConsumerRemoteDatasource& m_datasource;
    QHash<QString, Entry> m_entries;
    QStringList m_order;
    qint64 m_bytes = 0;
    quint64 m_serial = 0;
};

} // namespace korvane
