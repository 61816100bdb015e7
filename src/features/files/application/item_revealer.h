#pragma once

#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

// Shows an item in the system's file manager when this device has it: its file in the
// sync folder, else, for a file, a ready copy in the download cache.
//   ItemRevealer revealer({ mirroredPath, readyCopy, revealInFileManager });
//   switch (co_await revealer.reveal(item)) { ... }
class ItemRevealer {
public:
    enum class Outcome { Revealed, NotLocal, FileManagerFailed };

    struct Sources {
        // The item's mapped path in the sync folder, if any (it may be gone from disk).
        std::function<std::optional<QString>(const QString& itemId)> mirroredPath;
        // A ready local copy of a file, if any.
        std::function<QCoro::Task<std::optional<QString>>(DriveItem item)> readyCopy;
        // Opens the file manager on the path, selecting it; false when it could not.
        std::function<QCoro::Task<bool>(QString path)> revealInFileManager;
    };

    explicit ItemRevealer(Sources sources);

    // The path handed to the file manager comes from the mirror or the cache, never
    // from the item's name.
    QCoro::Task<Outcome> reveal(DriveItem item) const;

private:
    std::optional<QString> mirroredCandidate(const QString& itemId) const;

    Sources m_sources;
};

} // namespace korvane
