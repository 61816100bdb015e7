#include "features/files/domain/file_name_validator.h"

namespace korvane {

std::optional<QString> FileNameValidator::validate(const std::optional<QString>& name)
{
    if (!name || name->trimmed().isEmpty())
        return QStringLiteral("Le nom ne peut pas etre vide.");
    if (name->startsWith(QLatin1Char(' ')) || name->endsWith(QLatin1Char(' ')))
        return QStringLiteral("Le nom ne doit pas commencer ou se terminer par un espace.");
    if (name->contains(QLatin1Char('/')) || name->contains(QLatin1Char('\\')))
        return QStringLiteral("Le nom ne doit pas contenir de separateur de chemin (/ ou \\\\).");
    if (*name == QLatin1String(".") || *name == QLatin1String(".."))
        return QStringLiteral("Ce nom de fichier n'est pas autorise.");
    return std::nullopt;
}

} // namespace korvane
