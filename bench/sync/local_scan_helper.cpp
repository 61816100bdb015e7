// What the mirror does to its sync folder when it starts, as a process of its own, so that
// it is timed the way `find` is: every folder watched, in the walk that also lists the
// tree; the drive's mapping read from its file, as the engine reads it when the drive is
// loaded; every entry of the listing visited as the search for files moved offline visits
// it, which also gives the look for unsent files after the first pull the entries no item
// stands for; then that look, as the engine makes it. With --walk, that look walks the
// whole folder again instead, as it did before it took the listing. With --start-only it
// only starts, to time what starting costs.
//
// The mapping file stands for a folder mirrored before: every entry but "dossier 0" and
// what it holds, which were made while the application was away. Prints, the moment the
// scan ends: the entries listed, the watches, the entries judged unsent, the microseconds
// spent reading the mapping (part of the scan, printed for the breakdown) and the peak
// resident memory in KiB.
#include "features/sync/application/unmapped_paths.h"
#include "features/sync/data/inotify_directory_watcher.h"
#include "features/sync/data/local_tree_listing.h"
#include "features/sync/data/mapping_store.h"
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
    const bool walk = argc == 5 && std::strcmp(argv[4], "--walk") == 0;
    if (argc != 4 && !walk) {
        std::fprintf(stderr, "usage: %s <folder> <mapping folder> <drive id> [--walk] | --start-only\n", argv[0]);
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
    MappingStore& store = *new MappingStore(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]));
    PathItemMap& mapping = *new PathItemMap(store.load());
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
    long long peakKib = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                peakKib = line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    std::printf("%lld %d %lld %lld %lld\n", static_cast<long long>(entries), watcher.watchCount(),
        static_cast<long long>(unsent), static_cast<long long>(setupMicros), peakKib);
    // The scan ends here: the benchmark takes its time at this line, before the exit
    // frees the watches.
    std::fflush(stdout);
    return moveCandidates.size() == 100 ? 0 : 1;
}
