/*
 * Chooses where a file opens from its MIME type, or from its extension when the type says nothing
 * useful. The tests run in a fixed order: office, PDF, text, media, and the local application for
 * the rest. One flag picks the source for all of them, so type and extension are never mixed for
 * one file.
 */
#include "features/collaboration/application/file_open_kind.h"

#include "features/files/application/item_action.h"

#include <QStringList>

namespace korvane {

namespace {

QString openKindExtensionOf(const QString& name)
{
    // "Plan.PDF" gives "pdf" and "a.tar.gz" gives "gz". A name without a dot, or whose only dot
    // leads (".env"), has no extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1).toLower();
}

bool openKindTextMime(const QString& mime)
{
    if (mime.startsWith(QLatin1String("text/")))
        return true;
    static const QStringList textual { QStringLiteral("application/json"), QStringLiteral("application/xml"),
        QStringLiteral("application/javascript"), QStringLiteral("application/x-yaml"),
        QStringLiteral("application/yaml"), QStringLiteral("application/x-sh"), QStringLiteral("application/toml") };
    // The whole type must match, so one that carries parameters, such as "application/json;
    // charset=utf-8", is not found here.
    return textual.contains(mime);
}

bool openKindTextExtension(const QString& extension)
{
    // Entries are lower case and have no dot, the form openKindExtensionOf() returns; a new entry
    // must follow it.
    static const QStringList textual { QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("markdown"),
        QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("log"), QStringLiteral("json"),
        QStringLiteral("xml"), QStringLiteral("yaml"), QStringLiteral("yml"), QStringLiteral("ini"),
        QStringLiteral("toml"), QStringLiteral("sh"), QStringLiteral("py"), QStringLiteral("js"),
        QStringLiteral("ts"), QStringLiteral("c"), QStringLiteral("h"), QStringLiteral("cpp"), QStringLiteral("hpp"),
        QStringLiteral("css"), QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("sql") };
    return textual.contains(extension);
}

bool openKindOfficeExtension(const QString& extension)
{
    static const QStringList office { QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
        QStringLiteral("xlsx"), QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("odt"),
        QStringLiteral("ods"), QStringLiteral("odp") };
    return office.contains(extension);
}

bool openKindMediaExtension(const QString& extension)
{
    static const QStringList media { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("svg"),
        QStringLiteral("mp4"), QStringLiteral("webm"), QStringLiteral("mov"), QStringLiteral("mp3"),
        QStringLiteral("wav"), QStringLiteral("ogg"), QStringLiteral("flac"), QStringLiteral("m4a") };
    return media.contains(extension);
}

} // namespace

FileOpenKind fileOpenKindOf(const QString& name, const std::optional<QString>& mimeType, qint64 size)
{
    // Normalised first, since the comparisons below are case-sensitive: " Application/PDF" becomes
    // "application/pdf".
    const QString mime = mimeType.value_or(QString()).trimmed().toLower();
    const bool byName = mime.isEmpty() || mime == QLatin1String("application/octet-stream");
    const QString extension = openKindExtensionOf(name);
    // Comes before the text test, so an office document never reaches the size rule.
    if (byName ? openKindOfficeExtension(extension) : isOfficeMime(mime))
        return FileOpenKind::docsEditor;
    if (byName ? extension == QLatin1String("pdf") : mime == QLatin1String("application/pdf"))
        return FileOpenKind::pdfReader;
    // A text of exactly kTextViewerMaxBytes still opens in the viewer. A larger one returns here
    // as well and is not tested as media.
    if (byName ? openKindTextExtension(extension) : openKindTextMime(mime))
        return size <= kTextViewerMaxBytes ? FileOpenKind::textViewer : FileOpenKind::localApplication;
    const bool media = byName ? openKindMediaExtension(extension)
                              : mime.startsWith(QLatin1String("image/")) || mime.startsWith(QLatin1String("video/"))
            || mime.startsWith(QLatin1String("audio/"));
    return media ? FileOpenKind::preview : FileOpenKind::localApplication;
}

} // namespace korvane
