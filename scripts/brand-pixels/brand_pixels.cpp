// Writes a picture as the pixels the application paints, in the small container
// brand_assets.cpp maps without decoding: "KVPX", then width, height, QImage format and
// bytes per line (little-endian 32-bit each), then the rows.
//   brand_pixels <in> <out> [half] [premultiplied] [pane=<width>x<height>]
// "half" reads the picture at half its size the way the application used to (the JPEG
// decoder scaling while it decodes); "premultiplied" stores the pixels as a pixmap holds
// them once made from a picture with an alpha channel; "pane=" stores the sign-in page's
// brand pane of that size as it is painted from the picture (brand::paintBackdrop in
// brand_backdrop.cpp, painted the same way here; a test compares the two).
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QStringList>
#include <QtEndian>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fputs("usage: brand_pixels <in> <out> [half] [premultiplied]\n", stderr);
        return 2;
    }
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

    QFile out(args.at(2));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    out.write("KVPX", 4);
    for (const quint32 field : { quint32(image.width()), quint32(image.height()), quint32(image.format()),
             quint32(image.bytesPerLine()) }) {
        const quint32 le = qToLittleEndian(field);
        out.write(reinterpret_cast<const char*>(&le), sizeof le);
    }
    out.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    std::printf("%s: %dx%d, format %d\n", qPrintable(args.at(2)), image.width(), image.height(), int(image.format()));
    return out.error() == QFile::NoError ? 0 : 1;
}
