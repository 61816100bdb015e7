// What the mirror does to its sync folder when it starts, as a process of its own, so that
// it is timed the way `find` is: every folder watched, in the walk that also lists the
// tree; every entry of that listing visited as the search for files moved offline visits
// it, which also gives the look for unsent files after the first pull the entries no item
// stands for; then that look, as the engine makes it. With --walk, that look walks the
// whole folder again instead, as it did before it took the listing. With --start-only it
// only starts, to time what starting costs.
//
// The mapping stands for a folder mirrored before: every entry but "dossier 0" and what it
// holds, which were made while the application was away. Building it is no part of the
// scan (the application reads it from its own files and keeps it): its time is printed,
// for the benchmark to take off, and it is never torn down. Prints the entries listed, the
// watches, the entries judged unsent and the microseconds spent building the mapping, the
// moment the scan ends.
#include "features/sync/application/unmapped_paths.h"
#include "features/sync/data/inotify_directory_watcher.h"
#include "features/sync/data/local_tree_listing.h"
#include "features/sync/domain/path_item_map.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace korvane;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The same program up to its scan and no further: what starting it costs, which the
    // application pays once when it starts and never for a scan.
    if (argc == 2 && std::strcmp(argv[1], "--start-only") == 0) {
        std::printf("started\n");
        std::fflush(stdout);
        return 0;
    }
    const bool walk = argc == 3 && std::strcmp(argv[2], "--walk") == 0;
    if (argc != 2 && !walk) {
        std::fprintf(stderr, "usage: %s <folder> [--walk] | --start-only\n", argv[0]);
        return 2;
    }
    const QString root = QFile::decodeName(argv[1]);
    InotifyDirectoryWatcher watcher;
    if (!watcher.watch(root))
        return 1;
    std::optional<LocalTreeListing> listing = watcher.takeListing();
    if (!listing)
        return 1;

    QElapsedTimer setup;
    setup.start();
    // Kept to the end, as the application keeps it.
    PathItemMap& mapping = *new PathItemMap;
    const QString away = root + QStringLiteral("/dossier 0");
    const QString awayPrefix = away + QLatin1Char('/');
    listing->visit([&](const LocalTreeEntry& entry) {
        if (entry.path != away && !entry.path.startsWith(awayPrefix))
            mapping.set(entry.path, QString());
    });
    const qint64 setupMicros = setup.nsecsElapsed() / 1000;

    // The search for files moved offline: the files no item stands for (the journal's
    // rows are the mapping's paths here).
    QStringList moveCandidates;
    UnmappedPaths unmapped;
    listing->visitWhere(unmappedEntries(mapping), [&](const LocalTreeEntry& entry) {
        if (!walk)
            unmapped.add(entry.path);
        if (!entry.isDirectory)
            moveCandidates.append(entry.path);
    });
    const qint64 entries = listing->size();
    if (!walk)
        unmapped.coverFolderFromListing();
    listing.reset();

    // The look for unsent files after the pull.
    qint64 unsent = 0;
    unmapped.look(root, mapping,
        [&unsent](const QString&, bool) {
            ++unsent;
            return true;
        },
        {});
    std::printf("%lld %d %lld %lld\n", static_cast<long long>(entries), watcher.watchCount(),
        static_cast<long long>(unsent), static_cast<long long>(setupMicros));
    // The scan ends here: the benchmark takes its time at this line, before the exit
    // frees the watches.
    std::fflush(stdout);
    return moveCandidates.size() == 100 ? 0 : 1;
}
