#pragma once

#include "features/files/application/lru_cache.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>

namespace korvane {

// The decoded pictures of thumbnails. Bytes are decoded on the application's picture
// decoding pool (pictureDecodingPool, shared by every view), at the size they are shown
// at (QImageReader::setScaledSize), never at their full size, and only within the memory
// limit and proportions of boundedPictureSource; SVG
// drawings are rendered only when they reference nothing outside themselves. The
// decoded images are kept least recently used first, bounded in number and bytes.
class ThumbnailImages : public QObject {
    Q_OBJECT
public:
    enum class Fit { Cover, Contain };

    static constexpr qsizetype kMaxImages = 300;
    static constexpr qint64 kMaxImageBytes = 48 * 1024 * 1024;

    explicit ThumbnailImages(QObject* parent = nullptr);
    ~ThumbnailImages() override;

    // The picture of `key` for a box of `pixelSize` device pixels; while that size is
    // decoded (the decoding starts on the first call) the last picture decoded for the
    // key stands in, so a resize never flashes the icon; null when there is none and
    // when it cannot be decoded.
    const QImage* image(const QString& key, const QByteArray& bytes, QSize pixelSize, Fit fit, bool svg);
    bool failed(const QString& key, QSize pixelSize) const;

    // The work of one decoding, on any thread; a null image when it fails.
    static QImage decode(const QByteArray& bytes, QSize pixelSize, Fit fit, bool svg);

Q_SIGNALS:
    void decoded(const QString& key);

private:
    static QString entryKey(const QString& key, QSize pixelSize, Fit fit);

    struct Decoding {
        QString entry;
        QString key;
    };
    void finish(QFutureWatcher<QImage>* watcher);

    // The decodings under way; cancelled, or left to finish unseen, when this goes.
    QHash<QFutureWatcher<QImage>*, Decoding> m_running;
    LruCache<QImage> m_images;
    QSet<QString> m_pending;
    QSet<QString> m_failed;
    // The entry last decoded for each key.
    QHash<QString, QString> m_latest;
};

} // namespace korvane
