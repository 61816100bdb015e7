/*
 * Classifies drive items by MIME type, extension and scan status, and derives the cache key, text
 * excerpt and icon label from them. The functions keep no state beyond constant lookup sets, so
 * they can be called in any order. The MIME tests go through lowerMime(), where a missing type
 * becomes an empty string and matches no type.
 */
#include "features/files/application/thumbnail_rules.h"

#include "shared_models/drive_item.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>

namespace korvane {

namespace thumbnail_rules {

namespace {

QString lowerMime(const DriveItem& item)
{
    return item.mimeType.value_or(QString()).toLower();
}

} // namespace

QString extensionOf(const DriveItem& item)
{
    const qsizetype dot = item.name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives "gz" and ".env" gives "env", since a dot at position 0 counts; "notes."
    // gives nothing.
    if (dot < 0 || dot == item.name.size() - 1)
        return QString();
    return item.name.mid(dot + 1).toLower();
}

QString contentIdentity(const DriveItem& item)
{
    // An empty hash counts as absent, otherwise all such items would share one identity. Version 7
    // without a hash gives "v7".
    if (item.contentHash && !item.contentHash->isEmpty())
        return *item.contentHash;
    return QStringLiteral("v%1").arg(item.currentVersion);
}

QString thumbnailCacheKey(const DriveItem& item)
{
    return item.driveId + QLatin1Char('/') + item.id + QLatin1Char('@') + contentIdentity(item);
}

bool isPreviewBlockedByPolicy(const DriveItem& item)
{
    // Either status alone is enough to block.
    return item.scanStatus == ScanStatus::Infected || item.dlpStatus == DlpStatus::Blocked;
}

bool isSvg(const DriveItem& item)
{
    return lowerMime(item) == u"image/svg+xml" || extensionOf(item) == u"svg";
}

bool isText(const DriveItem& item)
{
    static const QSet<QString> extensions { QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("markdown"),
        QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("log"), QStringLiteral("json"),
        QStringLiteral("xml"), QStringLiteral("yaml"), QStringLiteral("yml"), QStringLiteral("ini"),
        QStringLiteral("conf"), QStringLiteral("cfg"), QStringLiteral("env"), QStringLiteral("dart"),
        QStringLiteral("js"), QStringLiteral("ts"), QStringLiteral("jsx"), QStringLiteral("tsx"), QStringLiteral("py"),
        QStringLiteral("java"), QStringLiteral("kt"), QStringLiteral("c"), QStringLiteral("cc"), QStringLiteral("cpp"),
        QStringLiteral("h"), QStringLiteral("hpp"), QStringLiteral("cs"), QStringLiteral("go"), QStringLiteral("rb"),
        QStringLiteral("rs"), QStringLiteral("php"), QStringLiteral("sh"), QStringLiteral("bash"),
        QStringLiteral("sql"), QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("css"),
        QStringLiteral("scss") };
    const QString mime = lowerMime(item);
    // The extension also decides when the MIME type is missing or generic, so "main.cpp" sent as
    // application/octet-stream is still text.
    return mime.startsWith(u"text/") || mime == u"application/json" || mime == u"application/xml"
        || extensions.contains(extensionOf(item));
}

bool isImage(const DriveItem& item)
{
    return lowerMime(item).startsWith(u"image/");
}

bool isDocument(const DriveItem& item)
{
    static const QSet<QString> documents { QStringLiteral("application/pdf"), QStringLiteral("application/msword"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
        QStringLiteral("application/vnd.oasis.opendocument.text"), QStringLiteral("application/vnd.ms-excel"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
        QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"),
        QStringLiteral("application/vnd.ms-powerpoint"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"),
        QStringLiteral("application/vnd.oasis.opendocument.presentation") };
    return documents.contains(lowerMime(item));
}

bool isPreviewableMime(const DriveItem& item)
{
    const QString mime = lowerMime(item);
    if (mime.isEmpty())
        return false;
    return mime.startsWith(u"image/") || mime.startsWith(u"video/") || mime.startsWith(u"audio/") || isDocument(item);
}

QString extractSnippet(const QByteArray& content)
{
    // The cut at 4096 bytes may split a multi-byte character, whose remains then decode to a
    // replacement character.
    const QString text = QString::fromUtf8(content.left(kSnippetBytes));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The test matters because resize() would pad a shorter list with empty lines.
    if (lines.size() > kSnippetLines)
        lines.resize(kSnippetLines);
    for (QString& line : lines) {
        // Splitting at the line feed leaves the carriage return of Windows line endings behind.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    QString joined = lines.join(QLatin1Char('\n'));
    // Trimming after the join removes trailing blank lines as well, while leading indentation
    // stays. Content made only of white space gives an empty string.
    qsizetype end = joined.size();
    while (end > 0 && joined.at(end - 1).isSpace())
        --end;
    joined.truncate(end);
    return joined;
}

} // namespace thumbnail_rules

QString fileExtensionLabel(const DriveItem& item)
{
    if (item.isFolder())
        return QString();
    const QString extension = thumbnail_rules::extensionOf(item);
    // "xhtml" with 5 characters is labelled "XHTML"; "markdown" with 8 gets no label.
    if (extension.isEmpty() || extension.size() > 5)
        return QString();
    return extension.toUpper();
}

} // namespace korvane
