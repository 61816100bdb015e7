#pragma once

#include "features/preview/domain/preview_kind.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace korvane {

// Where a file opens from the quick-access lists (recent, favorites, shared).
enum class FileOpenKind { docsEditor, pdfReader, textViewer, preview, localApplication };

// The kind by MIME type first, by the name's extension when the type is absent or the
// generic "application/octet-stream": office documents in the editor (never the text
// viewer, however small), PDF in the reader, text the viewer reads whole (up to
// kTextViewerMaxBytes; larger text goes to its local application), pictures,
// videos and sounds in the preview, the rest in the local application.
FileOpenKind fileOpenKindOf(const QString& name, const std::optional<QString>& mimeType, qint64 size);

} // namespace korvane
