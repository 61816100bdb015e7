/*
 * Turns the bytes of a thumbnail into a picture at the size it is shown and keeps the result. A
 * call to image() answers from the cache or starts a decoding on the pool; the watcher's finished
 * signal then leads to finish(), which records a picture or a failure and emits decoded() so that
 * a view can ask again. The cache and the bookkeeping sets belong to the object, while decode()
 * works on its arguments alone and so can run on another thread.
 */
#include "features/files/presentation/thumbnail_images.h"

#include "design_system/support/untrusted_images.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QtConcurrent>
#include <algorithm>

namespace korvane {

namespace {

QImage renderSvg(const QByteArray& bytes, QSize box)
{
    if (!isSelfContainedSvg(bytes))
        return QImage();
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        return QImage();
    QSizeF natural = renderer.defaultSize();
    if (natural.isEmpty())
        natural = renderer.viewBoxF().size();
    if (natural.isEmpty())
        natural = QSizeF(box);
    // The drawing keeps its proportions inside the box: 200x100 in a 64x64 box gives 64x32. A very
    // flat one, 1000x1, would round to 64x0, so each side is raised to at least one pixel.
    const QSize size = natural.scaled(QSizeF(box), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace

ThumbnailImages::ThumbnailImages(QObject* parent)
    : QObject(parent)
    , m_images(kMaxImages, kMaxImageBytes, [](const QImage& image) { return qint64(image.sizeInBytes()); })
{
}

// A decoding not yet started is dropped; one under way works on its own copy of the
// bytes and finishes unseen: its watcher goes with this object.
ThumbnailImages::~ThumbnailImages()
{
    for (auto it = m_running.cbegin(); it != m_running.cend(); ++it)
        it.key()->cancel();
}

QString ThumbnailImages::entryKey(const QString& key, QSize pixelSize, Fit fit)
{
    return QStringLiteral("%1#%2x%3%4")
        .arg(key)
        .arg(pixelSize.width())
        .arg(pixelSize.height())
        .arg(fit == Fit::Cover ? QLatin1Char('c') : QLatin1Char('f'));
}

// The caller does not say which fit it asked for, so a failure of either one counts.
bool ThumbnailImages::failed(const QString& key, QSize pixelSize) const
{
    return m_failed.contains(entryKey(key, pixelSize, Fit::Cover))
        || m_failed.contains(entryKey(key, pixelSize, Fit::Contain));
}

const QImage* ThumbnailImages::image(const QString& key, const QByteArray& bytes, QSize pixelSize, Fit fit, bool svg)
{
    const QString entry = entryKey(key, pixelSize, fit);
    if (const QImage* cached = m_images.touch(entry))
        return cached;
    // A failed entry is not tried again. Empty bytes are not recorded as a failure, so a later
    // call that brings the bytes still starts the decoding.
    if (m_failed.contains(entry) || bytes.isEmpty() || pixelSize.isEmpty())
        return nullptr;
    const QString latest = m_latest.value(key);
    const QImage* previous = latest.isEmpty() ? nullptr : m_images.touch(latest);
    if (m_pending.contains(entry))
        return previous;
    // Marked before the work starts, so that repeated calls for the same entry do not queue it
    // twice.
    m_pending.insert(entry);
    auto* watcher = new QFutureWatcher<QImage>(this);
    m_running.insert(watcher, Decoding { entry, key });
    // Connected before the future is set, so that a decoding that ends at once is still noticed.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] { finish(watcher); });
    watcher->setFuture(QtConcurrent::run(&pictureDecodingPool(), &ThumbnailImages::decode, bytes, pixelSize, fit, svg));
    return previous;
}

void ThumbnailImages::finish(QFutureWatcher<QImage>* watcher)
{
    const auto found = m_running.constFind(watcher);
    if (found == m_running.cend())
        return;
    // Copied out first, because erasing the entry invalidates the iterator.
    const QString entry = found->entry;
    const QString key = found->key;
    m_running.erase(found);
    // A cancelled future may hold no result to read, so it counts as a null image.
    const QImage image = watcher->isCanceled() ? QImage() : watcher->result();
    watcher->deleteLater();
    m_pending.remove(entry);
    if (image.isNull()) {
        m_failed.insert(entry);
    } else {
        m_images.put(entry, image);
        m_latest.insert(key, entry);
        // Forget the keys whose pictures the cache let go.
        if (m_latest.size() > 2 * kMaxImages)
            m_latest.removeIf([this](const auto& it) { return !m_images.contains(it.value()); });
    }
    // Emitted for failures too, and last, so that a slot calling image() or failed() sees the
    // final state.
    Q_EMIT decoded(key);
}

QImage ThumbnailImages::decode(const QByteArray& bytes, QSize pixelSize, Fit fit, bool svg)
{
    if (svg)
        return renderSvg(bytes, pixelSize);
    // Bytes that claim another type may still be read as SVG by the decoder.
    if (!mayDecodeUntrustedImage(bytes))
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Two decode at once, and some formats are read whole before they are scaled.
    const QSize source = boundedPictureSource(reader);
    if (!source.isValid())
        return QImage();
    const QSize scaled
        = source.scaled(pixelSize, fit == Fit::Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    // Never larger than the source: a small picture is drawn as it is.
    if (scaled.width() < source.width())
        reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return QImage();
    // Cover cuts the overflow evenly from both sides. An 800x400 source for a 200x200 box is read
    // at 400x200 and cut from x = 100. A 300x100 source is not enlarged: it is cut to 200x100 from
    // x = 50.
    if (fit == Fit::Cover && (image.width() > pixelSize.width() || image.height() > pixelSize.height())) {
        const int w = std::min(image.width(), pixelSize.width());
        const int h = std::min(image.height(), pixelSize.height());
        image = image.copy((image.width() - w) / 2, (image.height() - h) / 2, w, h);
    }
    return image;
}

} // namespace korvane

#include "moc_thumbnail_images.cpp"
