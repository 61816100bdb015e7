#pragma once

#include <QString>
#include <array>

namespace korvane {

// The kinds of blank document the service can create, in the order they are offered.
enum class BlankDocumentType { Word, Spreadsheet, Presentation };

inline constexpr std::array<BlankDocumentType, 3> allBlankDocumentTypes { BlankDocumentType::Word,
    BlankDocumentType::Spreadsheet, BlankDocumentType::Presentation };

// The value sent as "type" when a blank document is created ("WORD", ...).
QString blankDocumentWireValue(BlankDocumentType type);
// The document name offered to the user ("Nouveau document", ...).
QString blankDocumentDefaultName(BlankDocumentType type);

} // namespace korvane
