// What the mirror does to its sync folder when it starts, as a process of its own, so that
// it is timed the way `find` is: every folder watched, in the walk that also lists the
// tree, then every entry of that listing visited as the search for files moved offline
// visits it. Prints the entries and watches seen.
#include "features/sync/data/inotify_directory_watcher.h"
#include "features/sync/data/local_tree_listing.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <optional>

using namespace korvane;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString root = QFile::decodeName(argv[1]);
    InotifyDirectoryWatcher watcher;
    if (!watcher.watch(root))
        return 1;
    const std::optional<LocalTreeListing> listing = watcher.takeListing();
    if (!listing)
        return 1;
    qint64 entries = 0;
    listing->visit([&entries](const LocalTreeEntry&) { ++entries; });
    std::printf("%lld %d\n", static_cast<long long>(entries), watcher.watchCount());
    return 0;
}
