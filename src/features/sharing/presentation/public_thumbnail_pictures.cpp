/*
 * Decodes thumbnail bytes into square icons off the GUI thread and remembers the results by key.
 * picture() answers from the kept icons or starts one decoding on the shared pool; its watcher
 * brings the image back to this object's thread, where it is kept and announced, or dropped if
 * another folder is shown by then. Only the decoder runs on a worker, so the hashes need no lock.
 */
#include "features/sharing/presentation/public_thumbnail_pictures.h"

#include "design_system/support/untrusted_images.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPixmap>
#include <QRect>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace korvane {

QImage decodePublicThumbnail(const QByteArray& bytes, int side)
{
    if (side <= 0 || !mayDecodeUntrustedImage(bytes))
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    const QSize full = boundedPictureSource(reader);
    if (!full.isValid())
        return {};
    // For a side of 96, a 400 x 200 picture is scaled to 192 x 96, and the crop below starts at x
    // = 48, y = 0. expandedTo() keeps rounding from leaving a side shorter than the square.
    const QSize scaled = full.scaled(side, side, Qt::KeepAspectRatioByExpanding).expandedTo(QSize(side, side));
    reader.setScaledSize(scaled);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.copy(QRect((image.width() - side) / 2, (image.height() - side) / 2, side, side));
}

PublicThumbnailPictures::PublicThumbnailPictures(QObject* parent)
    : QObject(parent)
    , m_decoder(&decodePublicThumbnail)
{
}

// Decodings under way keep running on the pool; their watchers go with this object, so
// their results reach nothing.
PublicThumbnailPictures::~PublicThumbnailPictures() = default;

QThreadPool& PublicThumbnailPictures::pool()
{
    return pictureDecodingPool();
}

void PublicThumbnailPictures::setDecoder(Decoder decoder)
{
    m_decoder = std::move(decoder);
}

void PublicThumbnailPictures::showFolder(const QString& folder)
{
    // Running decodings are not cancelled: they keep the folder they started with, so a result
    // still counts if that folder is shown again before it arrives.
    m_folder = folder;
}

QIcon PublicThumbnailPictures::cached(const QString& key) const
{
    return m_pictures.value(key);
}

QIcon PublicThumbnailPictures::picture(const QString& key, const QByteArray& bytes)
{
    const auto found = m_pictures.constFind(key);
    if (found != m_pictures.cend())
        return *found;
    if (m_pending.contains(key) || bytes.isEmpty())
        return {};
    // Marked before the work starts, so a repaint that asks for the same key meanwhile does not
    // start a second decoding.
    m_pending.insert(key, m_folder);
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key] {
        const QImage image = watcher->result();
        watcher->deleteLater();
        // Taken out before the folder is compared, so a dropped picture can be asked for again
        // later.
        const QString folder = m_pending.take(key);
        if (folder != m_folder)
            return;
        // A picture that cannot be read is kept as such, so it is not decoded again.
        keep(key, image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
        if (!image.isNull())
            Q_EMIT decoded(key);
    });
    // The worker keeps its own share of the bytes and its own copy of the decoder.
    watcher->setFuture(QtConcurrent::run(&pool(), [decoder = m_decoder, bytes] { return decoder(bytes, kSide); }));
    return {};
}

void PublicThumbnailPictures::keep(const QString& key, const QIcon& icon)
{
    // The key joins the order only once, which keeps m_order and m_pictures holding the same keys.
    // Age counts from the first insertion, not the last use: the 257th key pushes out the first.
    if (!m_pictures.contains(key))
        m_order.append(key);
    m_pictures.insert(key, icon);
    while (m_order.size() > kMaxPictures)
        m_pictures.remove(m_order.takeFirst());
}

} // namespace korvane

#include "moc_public_thumbnail_pictures.cpp"
