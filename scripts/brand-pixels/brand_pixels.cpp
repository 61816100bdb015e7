// Writes a picture as the pixels the application paints, in the small container
// brand_assets.cpp maps without decoding: "KVPX", then width, height, QImage format and
// bytes per line (little-endian 32-bit each), then the rows.
//   brand_pixels <in> <out> [half] [premultiplied] [pane=<width>x<height>]
//   brand_pixels icons <out-dir>
// "half" reads the picture at half its size the way the application used to (the JPEG
// decoder scaling while it decodes); "premultiplied" stores the pixels as a pixmap holds
// them once made from a picture with an alpha channel; "pane=" stores the sign-in page's
// brand pane of that size as it is painted from the picture (brand::paintBackdrop in
// brand_backdrop.cpp, painted the same way here; a test compares the two). "icons" stores
// the outlines of the glyphs the first frame shows (app_icon_outline.h), one file each.
#include "design_system/support/app_icon_outline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QStringList>
#include <QtEndian>
#include <cstdio>

namespace {

bool write(const QImage& image, const QString& path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.write("KVPX", 4);
    for (const quint32 field : { quint32(image.width()), quint32(image.height()), quint32(image.format()),
             quint32(image.bytesPerLine()) }) {
        const quint32 le = qToLittleEndian(field);
        out.write(reinterpret_cast<const char*>(&le), sizeof le);
    }
    out.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    std::printf("%s: %dx%d, format %d\n", qPrintable(path), image.width(), image.height(), int(image.format()));
    return out.error() == QFile::NoError;
}

// The glyphs of the sign-in page's first frame, at the sides it shows them (one device
// pixel per pixel): the fields' and the feature lines' 20, the large button's 24.
int writeIcons(const QString& directory)
{
    using korvane::AppIconGlyph;
    const struct {
        AppIconGlyph glyph;
        int side;
    } shown[] = {
        { AppIconGlyph::Mail, 20 },
        { AppIconGlyph::Lock, 20 },
        { AppIconGlyph::Visibility, 20 },
        { AppIconGlyph::VisibilityOff, 20 },
        { AppIconGlyph::ErrorOutline, 20 },
        { AppIconGlyph::InfoOutline, 20 },
        { AppIconGlyph::Refresh, 20 },
        { AppIconGlyph::CheckCircleOutline, 20 },
        { AppIconGlyph::ChevronRight, 24 },
    };
    QDir().mkpath(directory);
    for (const auto& icon : shown) {
        const QString name = QFileInfo(korvane::app_icon_outline::resourcePath(icon.glyph, icon.side)).fileName();
        if (!write(korvane::app_icon_outline::rendered(icon.glyph, icon.side), QDir(directory).filePath(name)))
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fputs("usage: brand_pixels <in> <out> [half] [premultiplied]\n", stderr);
        return 2;
    }
    if (args.at(1) == QLatin1String("icons"))
        return writeIcons(args.at(2));
    QImageReader reader(args.at(1));
    if (args.contains(QStringLiteral("half")))
        reader.setScaledSize(reader.size() / 2);
    QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args.at(1)), qPrintable(reader.errorString()));
        return 1;
    }
    if (args.contains(QStringLiteral("premultiplied")))
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    else if (image.format() != QImage::Format_RGB32)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);

    for (const QString& arg : args) {
        if (!arg.startsWith(QLatin1String("pane=")))
            continue;
        const QStringList size = arg.mid(5).split(QLatin1Char('x'));
        const QRect area(0, 0, size.value(0).toInt(), size.value(1).toInt());
        if (area.isEmpty())
            return 2;
        QImage pane(area.size(), QImage::Format_RGB32);
        pane.fill(Qt::black);
        QPainter painter(&pane);
        const QSize scaled = image.size().scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(area.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
        QLinearGradient shade(area.topLeft(), area.bottomLeft());
        shade.setColorAt(0, QColor(0, 0, 0, int(255 * 0.55)));
        shade.setColorAt(1, QColor(0, 0, 0, int(255 * 0.78)));
        painter.fillRect(area, shade);
        painter.end();
        image = pane;
    }

    return write(image, args.at(2)) ? 0 : 1;
}
