// What the mirror does to its sync folder when it starts, as a process of its own, so that
// it is timed the way `find` is: every folder watched, then every entry listed as the
// search for files moved offline lists it. Prints the entries and watches seen.
#include "features/sync/data/inotify_directory_watcher.h"
#include "features/sync/data/local_tree_scanner.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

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
    qint64 entries = 0;
    LocalTreeScanner::scan(root, LocalTreeScanner::Detail::kinds, [&entries](const LocalTreeEntry&) { ++entries; });
    std::printf("%lld %d\n", static_cast<long long>(entries), watcher.watchCount());
    return 0;
}
