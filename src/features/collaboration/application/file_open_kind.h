#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace korvane {

// Where a file opens from the quick-access lists (recent, favorites, shared).
enum class FileOpenKind { docsEditor, pdfReader, textViewer, preview, localApplication };

// Text files above this size go to their local application: the text viewer reads the
// whole file into memory.
inline constexpr qint64 kTextViewerMaxBytes = 2 * 1024 * 1024;

// The kind by MIME type first, by the name's extension when the type is absent or the
// generic "application/octet-stream": office documents in the editor (never the text
// viewer, however small), PDF in the reader, small text in the viewer, pictures,
// videos and sounds in the preview, the rest in the local application.
FileOpenKind fileOpenKindOf(const QString& name, const std::optional<QString>& mimeType, qint64 size);

} // namespace korvane
