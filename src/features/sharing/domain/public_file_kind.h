#pragma once

#include <QString>
#include <optional>

namespace korvane {

// Which viewer shows a shared file.
enum class PublicViewerKind { image, pdf, video, audio, text, markdown, archive, fallback };

// First match wins: Markdown by name or type, archives by type, the type's preview kind,
// then the name's extension.
PublicViewerKind resolvePublicViewerKind(const QString& name, const std::optional<QString>& mimeType);

// A picture the gallery shows: an "image/" type or an image extension.
bool isGalleryImage(const QString& name, const std::optional<QString>& mimeType);

// How an archive's bytes are read, by the lower-case name.
enum class PublicArchiveFormat { zip, tar, gzippedTar };
PublicArchiveFormat publicArchiveFormatOf(const QString& fileName);

// The short type text of a file: "Image", "Video", "Audio", "PDF", "Fichier EXT".
QString publicTypeLabel(const QString& name, const std::optional<QString>& mimeType);

// The family that picks a file's icon and colour.
enum class PublicFileFamily { image, pdf, video, audio, document, spreadsheet, presentation, archive, other };
PublicFileFamily publicFileFamily(const QString& name, const std::optional<QString>& mimeType);

// The text after the last "."; empty without one or when the name ends with it.
QString publicExtensionOf(const QString& name);

} // namespace korvane
