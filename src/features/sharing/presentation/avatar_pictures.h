#pragma once

#include "core/common/lifetime_guard.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace korvane {

// The pictures of people's avatars, fetched once per address and kept for the run (the
// latest kCapacity addresses). Only trusted addresses are ever asked for (RecipientAvatar
// checks them against apiBaseUrl()); the bytes come through the application's HTTP
// client, and only raster pictures are decoded, scaled down to kMaxSide, on the shared
// picture pool (pictureDecodingPool), never on the window's thread. An address whose
// picture failed is not asked for again in the run: its avatars keep their initials.
class AvatarPictures : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<QByteArray>(QUrl url)>;
    static constexpr int kCapacity = 64;
    static constexpr int kMaxSide = 128;

    AvatarPictures(Fetch fetch, QUrl apiBaseUrl, QObject* parent = nullptr);
    ~AvatarPictures() override;

    // The application's one, which the avatars ask; none: initials only.
    static AvatarPictures* installed();
    static void install(AvatarPictures* pictures);

    const QUrl& apiBaseUrl() const { return m_apiBaseUrl; }
    // The picture when it has arrived; otherwise none, and the fetch starts unless it runs
    // already or failed before.
    std::optional<QImage> picture(const QString& url);

Q_SIGNALS:
    // A picture arrived, or failed (then picture() stays none).
    void settled(const QString& url);

private:
    QCoro::Task<> load(QString url);
    void remember(const QString& url, QImage image);

    Fetch m_fetch;
    QUrl m_apiBaseUrl;
    // A null image marks an address that failed.
    QHash<QString, QImage> m_pictures;
    QStringList m_order;
    QStringList m_pending;
    LifetimeGuard m_lifetime;
};

// The loader of the window's other avatars (AppAvatar::installImageLoader): the picture
// of a trusted address (isTrustedAvatarUrl against the installed cache's API address)
// through the installed AvatarPictures, once it has arrived; a null image for any other
// address, a failed fetch, or without an installed cache. Nothing is read from disk.
void loadTrustedAvatarPicture(const QString& address, QObject* context, std::function<void(QImage)> done);

// A picture from bytes: raster formats only, at most `maxSide` pixels on its longer side;
// a null image when the bytes are no such picture.
QImage decodeAvatarPicture(const QByteArray& bytes, int maxSide);

} // namespace korvane
