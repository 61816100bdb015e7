#include "features/auth/presentation/brand_assets.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace korvane::brand {

namespace {

// Read as the format its name gives, nothing guessed: guessing asks every image plug-in
// installed (GIF, ICO, SVG and the others, each loaded for it) before Qt's own PNG
// reader, and the logo is painted in the first frame.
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
// decoded and kept (1.8 MiB instead of 7.3 for the 1600 x 1200 picture, about 10 ms less
// before the sign-in screen's first paint). The picture is soft gradients under a dark
// shade, drawn smoothed; the loss does not show.
QPixmap loadHalfSize(const QString& relativePath)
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
            return QPixmap::fromImage(image);
    }
    return {};
}

} // namespace

QPixmap logo()
{
    static const QPixmap pixmap = load(QStringLiteral("assets/logo/korvane.png"));
    return pixmap;
}

QPixmap background()
{
    static const QPixmap pixmap = loadHalfSize(QStringLiteral("assets/bg.jpg"));
    return pixmap;
}

} // namespace korvane::brand
