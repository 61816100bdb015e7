#pragma once

#include "features/sync/data/local_tree_listing.h"

#include <QObject>
#include <QString>
#include <optional>

namespace korvane {

// A recursive watch of one folder: every change below it, at any depth, as raw events.
// Events may be missed when the system drops them or refuses more watches; the watcher
// then asks for a rescan of the root instead of staying silent.
class DirectoryWatcher : public QObject {
    Q_OBJECT
public:
    enum class EventKind { added, modified, removed };
    enum class Trouble {
        // The system's event queue overflowed: changes anywhere may be lost.
        overflow,
        // A folder could not be watched (the system's or the configured watch limit):
        // changes below it are not reported.
        watchLimit,
    };
    Q_ENUM(EventKind)
    Q_ENUM(Trouble)

    using QObject::QObject;

    // False when the folder cannot be watched at all.
    virtual bool watch(const QString& root) = 0;
    virtual void unwatch() = 0;
    // What the walk that set the watches listed below the root (the last such walk, after
    // a lost event too), for a look at the tree that follows it: what changes after it is
    // reported as events. Handed over once; none when the watcher lists nothing.
    virtual std::optional<LocalTreeListing> takeListing() { return std::nullopt; }

Q_SIGNALS:
    // isDirectory is the entry's kind as the system reported it (for a removal, what
    // it was).
    void changed(korvane::DirectoryWatcher::EventKind kind, const QString& path, bool isDirectory);
    void rescanNeeded(korvane::DirectoryWatcher::Trouble trouble);
    void failed(const QString& message);
};

} // namespace korvane
