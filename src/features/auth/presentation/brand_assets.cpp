#include "features/auth/presentation/brand_assets.h"

#include "design_system/support/stored_pixels.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace korvane::brand {

namespace {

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
