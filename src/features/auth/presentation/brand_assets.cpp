#include "features/auth/presentation/brand_assets.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QResource>
#include <QtEndian>

#include <cstring>

namespace korvane::brand {

namespace {

// The pixels as painted, mapped from the resources: no decoder, no image plug-in (asking
// for one lists and opens every installed plug-in), no conversion. The JPEG backdrop
// alone took about a tenth of the sign-in page's cost before its first frame to decode
// and convert. Layout: "KVPX", width, height, QImage format, bytes per line (32-bit
// little-endian each), then the rows (scripts/brand-pixels/brand_pixels.cpp).
QImage storedPixels(const QString& resourcePath)
{
    const QResource resource(resourcePath);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    constexpr qint64 headerSize = 20;
    const uchar* data = resource.data();
    const qint64 size = resource.size();
    if (!data || size < headerSize || std::memcmp(data, "KVPX", 4) != 0)
        return {};
    const auto field = [data](int index) { return qFromLittleEndian<quint32>(data + 4 + 4 * index); };
    const quint32 width = field(0);
    const quint32 height = field(1);
    const quint32 format = field(2);
    const quint32 bytesPerLine = field(3);
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return {};
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || bytesPerLine < 4 * width
        || qint64(bytesPerLine) * height > size - headerSize)
        return {};
    const uchar* pixels = data + headerSize;
    const QImage mapped(pixels, int(width), int(height), qsizetype(bytesPerLine), QImage::Format(format));
    // Rows of 32-bit pixels are read as such: copied when the resource data is not
    // aligned for that.
    if (reinterpret_cast<quintptr>(pixels) % alignof(quint32) != 0)
        return mapped.copy();
    return mapped;
}

// Read as the format its name gives, nothing guessed: guessing asks every image plug-in
// installed (GIF, ICO, SVG and the others, each loaded for it) before Qt's own PNG
// reader.
QPixmap load(const QString& relativePath)
{
    const QByteArray format = QFileInfo(relativePath).suffix().toLatin1();
    for (const QString& path : { QStringLiteral(":/") + relativePath,
             QDir(QCoreApplication::applicationDirPath()).filePath(relativePath) }) {
        QImageReader reader(path, format);
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            return QPixmap::fromImage(image);
    }
    return {};
}

// Read at half its size: libjpeg scales while it decodes, so a quarter of the pixels is
// decoded and kept (1.8 MiB instead of 7.3 for the 1600 x 1200 picture). The picture is
// soft gradients under a dark shade, drawn smoothed; the loss does not show.
QImage loadHalfSize(const QString& relativePath)
{
    for (const QString& path : { QStringLiteral(":/") + relativePath,
             QDir(QCoreApplication::applicationDirPath()).filePath(relativePath) }) {
        QImageReader reader(path);
        const QSize size = reader.size();
        if (!size.isValid())
            continue;
        reader.setScaledSize(size / 2);
        const QImage image = reader.read();
        if (!image.isNull())
            return image;
    }
    return {};
}

} // namespace

QPixmap logo()
{
    static const QPixmap pixmap = [] {
        const QImage stored = storedPixels(QStringLiteral(":/assets/pixels/korvane_logo.kvpx"));
        return stored.isNull() ? load(QStringLiteral("assets/logo/korvane.png")) : QPixmap::fromImage(stored);
    }();
    return pixmap;
}

QImage backgroundImage()
{
    static const QImage image = [] {
        const QImage stored = storedPixels(QStringLiteral(":/assets/pixels/bg.kvpx"));
        return stored.isNull() ? loadHalfSize(QStringLiteral("assets/bg.jpg")) : stored;
    }();
    return image;
}

QImage paintedBackdrop()
{
    static const QImage image = storedPixels(QStringLiteral(":/assets/pixels/bg_pane.kvpx"));
    return image;
}

QPixmap background()
{
    return QPixmap::fromImage(backgroundImage());
}

} // namespace korvane::brand
