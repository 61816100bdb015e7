// The sync folder seen from the disk side. BM_InitialScan: what the mirror does to a
// folder of 100,000 files in 1,000 folders when it starts (one inotify watch per
// folder, then every entry listed, as the search for files moved offline lists it), against
// `find` over the same tree in the same run; prints the ratio of rates (goal >= 0.5).
// BM_BurstOfCreations: 10,000 files created at once in a watched folder, timed until
// every one is known to the watcher's consumer, through its events or the rescan that
// a lost event triggers.
#include "features/sync/application/package_file_watcher.h"
#include "features/sync/data/inotify_directory_watcher.h"
#include "features/sync/data/local_tree_scanner.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace korvane;

namespace {

constexpr int kScanFolders = 1000;
constexpr int kScanFilesPerFolder = 100;
constexpr int kBurstFiles = 10000;

QTemporaryDir& scanTree()
{
    static QTemporaryDir dir;
    static bool built = false;
    if (!built) {
        built = true;
        for (int folder = 0; folder < kScanFolders; ++folder) {
            const QString path = dir.filePath(QStringLiteral("dossier %1").arg(folder));
            QDir().mkpath(path);
            for (int file = 0; file < kScanFilesPerFolder; ++file) {
                QFile out(path + QStringLiteral("/fichier %1.txt").arg(file));
                if (out.open(QIODevice::WriteOnly))
                    out.write("x");
            }
        }
    }
    return dir;
}

void BM_FindOverTree(benchmark::State& state)
{
    const QString root = scanTree().path();
    for (auto _ : state) {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        find.start(QStringLiteral("find"), { root });
        if (!find.waitForFinished(600'000) || find.exitCode() != 0)
            state.SkipWithError("find failed");
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["entries"] = kScanFolders * (kScanFilesPerFolder + 1);
}

void BM_InitialScan(benchmark::State& state)
{
    const QString root = scanTree().path();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        InotifyDirectoryWatcher watcher;
        if (!watcher.watch(root))
            state.SkipWithError("watch failed");
        qint64 entries = 0;
        LocalTreeScanner::scan(root, LocalTreeScanner::Detail::kinds, [&entries](const LocalTreeEntry&) { ++entries; });
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (entries != kScanFolders * (kScanFilesPerFolder + 1) || watcher.watchCount() != kScanFolders + 1)
            state.SkipWithError("the tree was not fully seen");
    }
}

void BM_BurstOfCreations(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString root = dir.path();
        PackageFileWatcher watcher([] { return std::unique_ptr<DirectoryWatcher>(new InotifyDirectoryWatcher()); });
        QSet<QString> known;
        int rescans = 0;
        QObject::connect(&watcher, &PackageFileWatcher::events, &watcher,
            [&known](const LocalChange& change) { known.insert(change.path); });
        QObject::connect(&watcher, &PackageFileWatcher::rescanNeeded, &watcher, [&] {
            ++rescans;
            LocalTreeScanner::scan(root, LocalTreeScanner::Detail::kinds,
                [&known](const LocalTreeEntry& entry) { known.insert(entry.path); });
        });
        watcher.start(root);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kBurstFiles; ++i) {
            QFile out(root + QStringLiteral("/nouveau %1.txt").arg(i));
            if (out.open(QIODevice::WriteOnly))
                out.write("content");
        }
        const bool all = test::waitUntil([&known] { return known.size() >= kBurstFiles; }, 600'000);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["rescans"] = rescans;
        if (!all)
            state.SkipWithError("files were missed");
    }
}

BENCHMARK(BM_FindOverTree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InitialScan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BurstOfCreations)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

class LocalScanReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double time(const std::string& prefix) const
    {
        for (const auto& [name, value] : m_times)
            if (name.rfind(prefix, 0) == 0)
                return value;
        return 0;
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    LocalScanReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double scan = reporter.time("BM_InitialScan");
    const double ratio = scan > 0 ? reporter.time("BM_FindOverTree") / scan : 0;
    std::printf("\nRate of the initial scan / rate of find: %.2f (goal >= 0.5)\n", ratio);
    benchmark::Shutdown();
    return 0;
}
