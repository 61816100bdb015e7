/*
 * Builds the error text; one arg call fills both places, so a "%2" within the path stays literal.
 */
#include "features/upload/domain/local_file_error.h"

namespace korvane {

LocalFileError::LocalFileError(const QString& path, const QString& reason)
    : std::runtime_error(QStringLiteral("Fichier local illisible : %1 (%2)").arg(path, reason).toStdString())
{
}

} // namespace korvane
