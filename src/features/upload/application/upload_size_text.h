#pragma once

#include <QString>

namespace korvane {

// A byte count in the French units of the size-limit message: "1.5 Go", "2 Go",
// "900 Ko", "12 octets" (one decimal for Go and Mo unless the count is a whole multiple;
// Ko rounded to a whole number; a full stop as the decimal separator).
QString frenchUploadSize(qint64 bytes);

// "Le fichier "<name>" (<size>) dépasse la taille maximale autorisée pour sa catégorie
// (<limit>). Limite configurée par l'administrateur."
QString fileTooLargeText(const QString& fileName, qint64 size, qint64 limit);

} // namespace korvane
