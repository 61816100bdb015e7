/*
 * Sets the one fixed text that message() later decodes as UTF-8.
 */
#include "features/upload/domain/file_changed_error.h"

namespace korvane {

FileChangedError::FileChangedError()
    : std::runtime_error("FILE_CHANGED — le fichier a ete modifie pendant sa lecture. Relancez l'envoi.")
{
}

} // namespace korvane
