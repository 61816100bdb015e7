#pragma once

#include "features/sync/data/local_tree_listing.h"

#include <QSet>
#include <QString>
#include <functional>

namespace korvane {

class PathItemMap;

// Keeps the entries of a listing that no item of mapping stands for.
LocalTreeListing::BatchFilter unmappedEntries(const PathItemMap& mapping);
// The same, and the folders this account may not read, mapped or not: what lies in them
// is unknown, and is looked at once they can be read.
LocalTreeListing::BatchFilter unmappedOrUnreadableEntries(const PathItemMap& mapping);

// Whether this account may read a local entry: a folder's entries, a file's bytes. What
// it may not read cannot be sent, and what a folder holds is unknown until then.
bool readableHere(const QString& path, bool isDirectory);

// The paths of the sync folder that may stand for no item: what was made or written there
// (the watcher's reports, whatever the change pipeline was handed), what left the mapping,
// and whatever a look could not settle yet. The look for unsent files after a pull goes
// over these paths, a folder among them with everything below it, instead of walking the
// whole sync folder again. Until the set covers the folder (a new watch, a lost event, a
// creation lost on its way), the look walks the whole folder, or the set takes the
// watcher's listing of it, and starts again from what that found.
class UnmappedPaths {
public:
    // An entry no item stands for: true when it is to be looked at again at the next
    // look (announced, under way, its change still coming), false when it is settled
    // for good (never sent: excluded, another drive's).
    using Judge = std::function<bool(const QString& path, bool isDirectory)>;
    using LinkSink = std::function<void(const QString& path)>;
    using UnreadableSink = std::function<void(const QString& path)>;

    void add(const QString& path) { m_paths.insert(path); }
    // The set no longer covers the folder: the next look walks it whole.
    void forgetAll();
    bool coversFolder() const { return m_coversFolder; }
    // Takes the listing's entries that no item stands for now; the set covers the folder
    // from then on. The listing must have been made before anything it holds could have
    // been moved by the mirror, and with the watcher reporting what changed since.
    void takeListing(const LocalTreeListing& listing, const PathItemMap& mapping);
    // The same, for a caller that visits the listing anyway: it has added every entry of
    // the listing that no item stands for.
    void coverFolderFromListing() { m_coversFolder = true; }
    // A folder moved (by the user or by a pull): what was to be looked at below it is now
    // below its new path.
    void followFolderMove(const QString& from, const QString& to, PathItemMap& mapping);
    // Looks at every path of the set (or walks root whole when the set does not cover
    // it), judging each entry no item stands for; links met go to link and are never
    // judged. Folders met that this account may not read, and unread files no item stands
    // for, go to unreadable instead of the judge, and are looked at again at the next look.
    // Answers whether root was walked whole.
    bool look(const QString& root, PathItemMap& mapping, const Judge& judge, const LinkSink& link,
        const UnreadableSink& unreadable = {});

    qsizetype size() const { return m_paths.size(); }
    bool contains(const QString& path) const { return m_paths.contains(path); }

private:
    void takeRemovals(PathItemMap& mapping);

    QSet<QString> m_paths;
    bool m_coversFolder = false;
};

} // namespace korvane
