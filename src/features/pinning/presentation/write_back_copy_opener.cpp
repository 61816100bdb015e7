/*
 * Passes each open request to startCachedFileOpen() with a file opener taken from the stored
 * factory at that moment, so this class keeps no opener between attempts.
 */
#include "features/pinning/presentation/write_back_copy_opener.h"

#include "features/opener/application/file_opener.h"
#include "features/opener/presentation/file_open_starter.h"

#include <utility>

namespace korvane {

WriteBackCopyOpener::WriteBackCopyOpener(OpenerFactory makeOpener)
    : m_makeOpener(std::move(makeOpener))
{
}

void WriteBackCopyOpener::openCachedById(QWidget* context, const QString& displayName, const QString& itemId)
{
    startCachedFileOpen(m_makeOpener(), context, displayName, itemId);
}

} // namespace korvane
