// Writes a picture as the pixels the application paints, in the small container
// brand_assets.cpp maps without decoding: "KVPX", then width, height, QImage format and
// bytes per line (little-endian 32-bit each), then the rows.
//   brand_pixels <in> <out> [half] [premultiplied]
// "half" reads the picture at half its size the way the application used to (the JPEG
// decoder scaling while it decodes); "premultiplied" stores the pixels as a pixmap holds
// them once made from a picture with an alpha channel.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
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
