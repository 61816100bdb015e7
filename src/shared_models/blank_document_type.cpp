/*
 * Maps each document kind to its wire value and its French default name, through two switches that
 * must both be extended for a new kind.
 */
#include "shared_models/blank_document_type.h"

namespace korvane {

QString blankDocumentWireValue(BlankDocumentType type)
{
    switch (type) {
    case BlankDocumentType::Word:
        return QStringLiteral("WORD");
    case BlankDocumentType::Spreadsheet:
        return QStringLiteral("SPREADSHEET");
    case BlankDocumentType::Presentation:
        return QStringLiteral("PRESENTATION");
    }
    // Reached only by a value outside the enumerators, such as a bad cast; it falls back to Word.
    return QStringLiteral("WORD");
}

QString blankDocumentDefaultName(BlankDocumentType type)
{
    switch (type) {
    case BlankDocumentType::Word:
        return QStringLiteral("Nouveau document");
    case BlankDocumentType::Spreadsheet:
        return QStringLiteral("Nouveau classeur");
    case BlankDocumentType::Presentation:
        return QStringLiteral("Nouvelle présentation");
    }
    return QStringLiteral("Nouveau document");
}

} // namespace korvane
