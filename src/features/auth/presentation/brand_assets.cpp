#include "features/auth/presentation/brand_assets.h"

#include "design_system/support/stored_pixels.h"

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

const PaintedColumn& paintedColumn()
{
    static const PaintedColumn column = [] {
        const QString path = QStringLiteral(":/assets/pixels/bg_column.kvpx");
        PaintedColumn read;
        read.pixels = storedPixels(path);
        if (read.pixels.isNull())
            return read;
        // What the pixels were painted with follows the rows: "KVPN", then lines of
        // "key=value" in UTF-8.
        const QResource resource(path);
        const uchar* data = resource.data();
        const qint64 rows = 20 + qint64(qFromLittleEndian<quint32>(data + 16)) * read.pixels.height();
        if (resource.size() < rows + 4 || std::memcmp(data + rows, "KVPN", 4) != 0)
            return PaintedColumn {};
        const QString note = QString::fromUtf8(
            reinterpret_cast<const char*>(data + rows + 4), qsizetype(resource.size() - rows - 4));
        bool placed = false;
        for (const QString& line : note.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            const QString key = line.left(equals);
            const QString value = line.mid(equals + 1);
            if (key == u"at") {
                const QStringList xy = value.split(QLatin1Char(','));
                bool xOk = false, yOk = false;
                read.at = QPoint(xy.value(0).toInt(&xOk), xy.value(1).toInt(&yOk));
                placed = xy.size() == 2 && xOk && yOk;
            } else if (key == u"family") {
                read.family = value;
            } else if (key == u"shown") {
                read.shownFamily = value;
            }
        }
        if (!placed || read.family.isEmpty() || read.shownFamily.isEmpty())
            return PaintedColumn {};
        return read;
    }();
    return column;
}

QPixmap background()
{
    return QPixmap::fromImage(backgroundImage());
}

} // namespace korvane::brand
