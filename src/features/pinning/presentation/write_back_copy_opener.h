#pragma once

#include "features/pinning/presentation/cached_copy_opener.h"

#include <functional>
#include <memory>

namespace korvane {

class FileOpener;

// Opens a pinned file's copy from the download cache (whatever its version) through a
// new file opener, as the browser does: the copy is checked before it reaches the
// system, and an opened copy goes to the write-back tracker, so that edits saved in it
// reach the service. Without a copy it says so: "\"<name>\" n'est pas disponible
// localement — retournez sur le fichier pour le re-telecharger.".
class WriteBackCopyOpener final : public CachedCopyOpener {
public:
    // A file opener with the services of the moment; one per attempt.
    using OpenerFactory = std::function<std::shared_ptr<FileOpener>()>;

    explicit WriteBackCopyOpener(OpenerFactory makeOpener);

    void openCachedById(QWidget* context, const QString& displayName, const QString& itemId) override;

private:
    OpenerFactory m_makeOpener;
};

} // namespace korvane
