#pragma once

#include <QString>
#include <optional>

namespace korvane {

// The empty page drawn for an office document whose rendering came back blank.
enum class DocumentPlaceholderKind { spreadsheet, presentation, textPage };

// The kind for an office MIME type (compared in lower case); none for anything else,
// PDF included, which therefore never shows a placeholder.
std::optional<DocumentPlaceholderKind> placeholderKindForMime(const std::optional<QString>& mimeType);

} // namespace korvane
