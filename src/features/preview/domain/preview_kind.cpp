/*
 * Holds the rules that decide how an item can be previewed: its kind from the MIME type, whether
 * the text viewer accepts it, which image size suits the connection, and how a byte count is
 * written. The functions keep no state beyond constant tables and depend on their arguments alone.
 */
#include "features/preview/domain/preview_kind.h"

#include <QSet>
#include <array>

namespace korvane {

PreviewKind previewKindOf(const std::optional<QString>& mimeType)
{
    const QString mime = mimeType.value_or(QString()).toLower();
    // Must come before the general image test, which would also match SVG and send it down the
    // path for rendered images.
    if (mime == u"image/svg+xml")
        return PreviewKind::svg;
    if (mime.startsWith(u"image/"))
        return PreviewKind::image;
    if (mime == u"application/pdf")
        return PreviewKind::pdf;
    if (mime.startsWith(u"video/"))
        return PreviewKind::video;
    if (mime.startsWith(u"audio/"))
        return PreviewKind::audio;
    if (mime.startsWith(u"text/"))
        return PreviewKind::text;
    // Searched anywhere in the type, since office types are long:
    // "application/vnd.oasis.opendocument.text" matches through "opendocument".
    static const std::array<QLatin1StringView, 5> officeMarks { QLatin1StringView("officedocument"),
        QLatin1StringView("opendocument"), QLatin1StringView("msword"), QLatin1StringView("ms-excel"),
        QLatin1StringView("ms-powerpoint") };
    for (const QLatin1StringView mark : officeMarks) {
        if (mime.contains(mark))
            return PreviewKind::office;
    }
    return PreviewKind::none;
}

bool isTextViewableItem(const DriveItem& item)
{
    // The listed size is checked first, with the same limit that TextViewerContent::load()
    // enforces; a file of exactly that size passes.
    if (item.isFolder() || item.size > kTextViewerMaxBytes)
        return false;
    const QString mime = item.mimeType.value_or(QString()).toLower();
    if (mime.startsWith(u"text/") || mime == u"application/json" || mime == u"application/xml")
        return true;
    // The extension decides when the MIME type does not. "notes." and "Makefile" are refused for
    // want of one, ".env" counts as "env", and "a.tar.gz" is judged by "gz" alone.
    const qsizetype dot = item.name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == item.name.size() - 1)
        return false;
    // "kts" is the one source extension added beyond the common list: Kotlin scripts
    // sit next to the Kotlin sources the list already holds.
    static const QSet<QString> extensions { QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("markdown"),
        QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("log"), QStringLiteral("json"),
        QStringLiteral("xml"), QStringLiteral("yaml"), QStringLiteral("yml"), QStringLiteral("ini"),
        QStringLiteral("conf"), QStringLiteral("cfg"), QStringLiteral("env"), QStringLiteral("js"),
        QStringLiteral("ts"), QStringLiteral("jsx"), QStringLiteral("tsx"), QStringLiteral("py"),
        QStringLiteral("java"), QStringLiteral("kt"), QStringLiteral("c"), QStringLiteral("cc"),
        QStringLiteral("cpp"), QStringLiteral("h"), QStringLiteral("hpp"), QStringLiteral("cs"),
        QStringLiteral("go"), QStringLiteral("rb"), QStringLiteral("rs"), QStringLiteral("php"),
        QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("sql"), QStringLiteral("html"),
        QStringLiteral("htm"), QStringLiteral("css"), QStringLiteral("scss"), QStringLiteral("kts") };
    return extensions.contains(item.name.mid(dot + 1).toLower());
}

// The best connection wins: Wi-Fi, Ethernet or VPN anywhere in the list gives large, even next to
// mobile. Mobile without them gives medium, and what remains, such as Bluetooth or none, gives
// small.
PreviewSize pickSizeForConnectivity(const QList<ConnectionType>& connections)
{
    if (connections.isEmpty())
        return PreviewSize::medium;
    for (const ConnectionType type : connections) {
        if (type == ConnectionType::wifi || type == ConnectionType::ethernet || type == ConnectionType::vpn)
            return PreviewSize::large;
    }
    if (connections.contains(ConnectionType::mobile))
        return PreviewSize::medium;
    return PreviewSize::small;
}

QString formatPreviewBytes(qint64 bytes)
{
    // Zero and negative sizes both read as zero.
    if (bytes < 1)
        return QStringLiteral("0 o");
    static const std::array<QLatin1StringView, 5> units { QLatin1StringView("o"), QLatin1StringView("Ko"),
        QLatin1StringView("Mo"), QLatin1StringView("Go"), QLatin1StringView("To") };
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // Stops at the last unit, so 2048 To stays "2048.0 To" and the index never leaves the table.
    while (value >= 1024 && unit < units.size() - 1) {
        value /= 1024;
        ++unit;
    }
    // Plain bytes are written from the integer without a decimal, larger units with one: 1023
    // gives "1023 o" and 1536 gives "1.5 Ko".
    const QString number = unit == 0 ? QString::number(bytes) : QString::number(value, 'f', 1);
    return number + QLatin1Char(' ') + units[unit];
}

} // namespace korvane
