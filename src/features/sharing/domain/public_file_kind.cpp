/*
 * Classifies a shared file by its name and optional MIME type, for the viewer, the gallery, the
 * icon and the type label. Each question is answered by a chain of tests where the first match
 * wins, so the order of the tests is part of the result. The viewer asks the type first and the
 * extension only when the type settles nothing. The icon family keeps extension lists of its own,
 * so an extension added for the viewer does not reach it. Comparisons work on lower-cased copies,
 * and an absent type becomes empty text that matches no prefix.
 */
#include "features/sharing/domain/public_file_kind.h"

#include <QStringList>

namespace korvane {

namespace {

// Built on the first call and then shared. Entries here and in the three lists below must be
// lower-case and without the dot, because they are compared with a lower-cased extension.
const QStringList& publicImageExtensions()
{
    static const QStringList set { "jpg", "jpeg", "png", "gif", "webp", "bmp", "svg", "avif", "heic" };
    return set;
}

const QStringList& publicVideoExtensions()
{
    static const QStringList set { "mp4", "webm", "mov", "m4v", "ogv", "mkv" };
    return set;
}

const QStringList& publicAudioExtensions()
{
    static const QStringList set { "mp3", "wav", "ogg", "oga", "m4a", "aac", "flac" };
    return set;
}

const QStringList& publicTextExtensions()
{
    static const QStringList set { "txt", "log", "csv", "tsv", "json", "xml", "yaml", "yml", "ini", "conf", "sh",
        "java", "js", "ts", "html", "css", "py" };
    return set;
}

QString lowerMime(const std::optional<QString>& mimeType)
{
    return mimeType.value_or(QString()).toLower();
}

// Returns nothing when the type does not decide, for example "application/octet-stream", which
// lets the caller go on to the extension.
std::optional<PublicViewerKind> kindFromPreviewKind(const QString& mime)
{
    if (mime.startsWith(QLatin1String("image/")))
        return PublicViewerKind::image; // SVG included
    if (mime == QLatin1String("application/pdf"))
        return PublicViewerKind::pdf;
    if (mime.startsWith(QLatin1String("video/")))
        return PublicViewerKind::video;
    if (mime.startsWith(QLatin1String("audio/")))
        return PublicViewerKind::audio;
    if (mime.startsWith(QLatin1String("text/")))
        return PublicViewerKind::text;
    // Office types are recognised by a fragment, as in "application/vnd.oasis.opendocument.text".
    // Returning fallback rather than nothing settles the matter here, so the extension is not
    // consulted.
    for (const char* office : { "officedocument", "opendocument", "msword", "ms-excel", "ms-powerpoint" }) {
        if (mime.contains(QLatin1String(office)))
            return PublicViewerKind::fallback;
    }
    return std::nullopt;
}

// Expects a name already in lower case, since neither the suffix tests nor the lists ignore case.
PublicViewerKind kindFromExtension(const QString& lowerName)
{
    const QString extension = publicExtensionOf(lowerName);
    if (extension == QLatin1String("pdf"))
        return PublicViewerKind::pdf;
    // Tested on the whole name because the extension of "a.tar.gz" is only "gz". A plain
    // "notes.gz" matches nothing here or in the lists and ends as fallback.
    if (lowerName.endsWith(QLatin1String(".tar.gz")) || lowerName.endsWith(QLatin1String(".tgz"))
        || lowerName.endsWith(QLatin1String(".tar")) || extension == QLatin1String("zip")) {
        return PublicViewerKind::archive;
    }
    if (publicImageExtensions().contains(extension))
        return PublicViewerKind::image;
    if (publicVideoExtensions().contains(extension))
        return PublicViewerKind::video;
    if (publicAudioExtensions().contains(extension))
        return PublicViewerKind::audio;
    if (publicTextExtensions().contains(extension))
        return PublicViewerKind::text;
    return PublicViewerKind::fallback;
}

} // namespace

// Keeps the case of the name: "a.tar.gz" gives "gz", "Photo.JPG" gives "JPG", ".profile" gives
// "profile", and "README" or "name." give an empty text.
QString publicExtensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1);
}

PublicViewerKind resolvePublicViewerKind(const QString& name, const std::optional<QString>& mimeType)
{
    const QString lowerName = name.toLower();
    const QString mime = lowerMime(mimeType);
    // Must come before the type's own kind: "text/markdown" also starts with "text/" and would
    // open in the plain text viewer.
    if (lowerName.endsWith(QLatin1String(".md")) || lowerName.endsWith(QLatin1String(".markdown"))
        || mime == QLatin1String("text/markdown")) {
        return PublicViewerKind::markdown;
    }
    static const QStringList archiveTypes { "application/zip", "application/x-zip-compressed", "application/x-tar",
        "application/gzip", "application/x-gzip" };
    if (archiveTypes.contains(mimeType.value_or(QString())))
        return PublicViewerKind::archive;
    if (const std::optional<PublicViewerKind> kind = kindFromPreviewKind(mime))
        return *kind;
    return kindFromExtension(lowerName);
}

// Either sign is enough: "photo.png" typed "application/octet-stream" is still a gallery picture.
// The viewer is resolved separately and can differ, as a "photo.png" typed "application/pdf" opens
// as a PDF.
bool isGalleryImage(const QString& name, const std::optional<QString>& mimeType)
{
    if (lowerMime(mimeType).startsWith(QLatin1String("image/")))
        return true;
    return publicImageExtensions().contains(publicExtensionOf(name.toLower()));
}

PublicArchiveFormat publicArchiveFormatOf(const QString& fileName)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".tar.gz")) || lower.endsWith(QLatin1String(".tgz")))
        return PublicArchiveFormat::gzippedTar;
    if (lower.endsWith(QLatin1String(".tar")))
        return PublicArchiveFormat::tar;
    // Zip is the default for every other name, including one without an extension; the bytes are
    // not looked at here.
    return PublicArchiveFormat::zip;
}

// The type is asked before the extension, except for PDF, where either decides. "report.docx"
// without a type gives "Fichier DOCX"; a name without a dot, or ending with one, gives just
// "Fichier".
QString publicTypeLabel(const QString& name, const std::optional<QString>& mimeType)
{
    const QString extension = name.contains(QLatin1Char('.')) ? name.section(QLatin1Char('.'), -1).toUpper() : QString();
    const QString mime = lowerMime(mimeType);
    if (mime.startsWith(QLatin1String("image/")))
        return QStringLiteral("Image");
    if (mime.startsWith(QLatin1String("video/")))
        return QStringLiteral("Video");
    if (mime.startsWith(QLatin1String("audio/")))
        return QStringLiteral("Audio");
    if (mime == QLatin1String("application/pdf") || extension == QLatin1String("PDF"))
        return QStringLiteral("PDF");
    return extension.isEmpty() ? QStringLiteral("Fichier") : QStringLiteral("Fichier ") + extension;
}

// Type and extension are tested together for each family, so an earlier family wins through its
// extension alone: "a.png" typed "video/mp4" is an image. Text types have no test of their own,
// which leaves "data.csv" typed "text/csv" a spreadsheet here although its viewer is the text one.
PublicFileFamily publicFileFamily(const QString& name, const std::optional<QString>& mimeType)
{
    const QString extension = name.contains(QLatin1Char('.')) ? name.section(QLatin1Char('.'), -1).toLower() : QString();
    const QString mime = lowerMime(mimeType);
    // Expects lower-case entries, as the captured extension is already lower-cased.
    const auto among = [&extension](std::initializer_list<const char*> set) {
        for (const char* e : set) {
            if (extension == QLatin1String(e))
                return true;
        }
        return false;
    };
    if (mime.startsWith(QLatin1String("image/")) || among({ "png", "jpg", "jpeg", "gif", "webp", "svg", "heic" }))
        return PublicFileFamily::image;
    if (mime == QLatin1String("application/pdf") || extension == QLatin1String("pdf"))
        return PublicFileFamily::pdf;
    if (mime.startsWith(QLatin1String("video/")) || among({ "mp4", "mov", "avi", "mkv", "webm" }))
        return PublicFileFamily::video;
    if (mime.startsWith(QLatin1String("audio/")) || among({ "mp3", "wav", "flac", "m4a", "ogg" }))
        return PublicFileFamily::audio;
    if (among({ "doc", "docx", "odt" }))
        return PublicFileFamily::document;
    if (among({ "xls", "xlsx", "csv", "ods" }))
        return PublicFileFamily::spreadsheet;
    if (among({ "ppt", "pptx", "odp" }))
        return PublicFileFamily::presentation;
    if (among({ "zip", "rar", "7z", "tar", "gz" }))
        return PublicFileFamily::archive;
    return PublicFileFamily::other;
}

} // namespace korvane
