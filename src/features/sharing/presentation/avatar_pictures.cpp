#include "features/sharing/presentation/avatar_pictures.h"

#include "core/common/fire_and_forget.h"
#include "design_system/support/untrusted_images.h"
#include "features/sharing/presentation/recipient_components.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFuture>
#include <QImageReader>
#include <QtConcurrent/qtconcurrenttask.h>
#include <algorithm>
#include <memory>

namespace korvane {

namespace {

AvatarPictures* g_installed = nullptr;

} // namespace

QImage decodeAvatarPicture(const QByteArray& bytes, int maxSide)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A vector picture could reach outside itself or cost unbounded work to draw: an
    // avatar is a photo or nothing.
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty() || format.startsWith("svg"))
        return {};
    // A small file may announce a huge picture: refused before anything is allocated.
    const QSize size = boundedPictureSource(reader);
    if (!size.isValid())
        return {};
    if (std::max(size.width(), size.height()) > maxSide)
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (!image.isNull() && std::max(image.width(), image.height()) > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void loadTrustedAvatarPicture(const QString& address, QObject* context, std::function<void(QImage)> done)
{
    AvatarPictures* pictures = AvatarPictures::installed();
    const QString url = address.trimmed();
    if (!pictures || url.isEmpty() || !isTrustedAvatarUrl(url, pictures->apiBaseUrl())) {
        done(QImage());
        return;
    }
    // Answered once, when this address settles; the connection ends with the avatar or
    // the cache, whichever goes first. It is made before the picture is asked for, as a
    // fetch may settle before picture() returns.
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = QObject::connect(pictures, &AvatarPictures::settled, context,
        [pictures, url, done, waiting](const QString& settled) {
            if (settled != url)
                return;
            QObject::disconnect(*waiting);
            done(pictures->picture(url).value_or(QImage()));
        });
    if (const std::optional<QImage> picture = pictures->picture(url)) {
        QObject::disconnect(*waiting);
        done(*picture);
    }
}

AvatarPictures::AvatarPictures(Fetch fetch, QUrl apiBaseUrl, QObject* parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
    , m_apiBaseUrl(std::move(apiBaseUrl))
{
}

AvatarPictures::~AvatarPictures()
{
    if (g_installed == this)
        g_installed = nullptr;
}

AvatarPictures* AvatarPictures::installed()
{
    return g_installed;
}

void AvatarPictures::install(AvatarPictures* pictures)
{
    g_installed = pictures;
}

std::optional<QImage> AvatarPictures::picture(const QString& url)
{
    const auto known = m_pictures.constFind(url);
    if (known != m_pictures.cend())
        return known->isNull() ? std::nullopt : std::optional<QImage>(*known);
    if (m_fetch && !m_pending.contains(url)) {
        m_pending.append(url);
        fireAndForget(load(url), QStringLiteral("photo de profil"));
    }
    return std::nullopt;
}

QCoro::Task<> AvatarPictures::load(QString url)
{
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    QByteArray bytes;
    try {
        QCoro::Task<QByteArray> fetching = m_fetch(QUrl(url));
        bytes = co_await std::move(fetching);
    } catch (...) {
        bytes.clear();
    }
    if (!alive)
        co_return;
    // Beside the window, on the pool the thumbnails and viewers share, so a list of
    // people never stalls the window nor adds to the decodings running at once; the
    // avatars keep their initials until then.
    QImage image;
    if (!bytes.isEmpty()) {
        QFuture<QImage> decoding = QtConcurrent::task(&decodeAvatarPicture)
                                       .withArguments(std::move(bytes), int(kMaxSide))
                                       .onThreadPool(pictureDecodingPool())
                                       .spawn();
        image = co_await std::move(decoding);
        if (!alive)
            co_return;
    }
    m_pending.removeAll(url);
    remember(url, std::move(image));
    Q_EMIT settled(url);
}

void AvatarPictures::remember(const QString& url, QImage image)
{
    if (!m_pictures.contains(url))
        m_order.append(url);
    m_pictures.insert(url, std::move(image));
    while (m_order.size() > kCapacity)
        m_pictures.remove(m_order.takeFirst());
}

} // namespace korvane

#include "moc_avatar_pictures.cpp"
