// The sync folder seen from the disk side. BM_InitialScanAgainstFind: what the mirror
// does to a folder of 100,000 files in 1,000 folders when it starts (every folder
// watched, every entry listed, the drive's mapping read from its file, every entry looked
// up in it as the search for files moved offline looks, then the look for unsent files
// after the first pull), run as a process of its own against
// `find -type f` over the same tree, alternately in the same run; the same program with
// that look walking the whole folder again (as before it took the watcher's listing) runs
// in the same rounds. Prints the ratios of rates (goal >= 0.9), medians and ranges, with
// the scan timed to its end and, apart, to its exit.
// BM_BurstOfCreations: 10,000 files created at once in a watched folder, timed until
// every one is known to the watcher's consumer, through its events or the rescan that
// a lost event triggers.
#include "features/sync/application/package_file_watcher.h"
#include "features/sync/data/inotify_directory_watcher.h"
#include "features/sync/data/local_tree_scanner.h"
#include "features/sync/data/mapping_store.h"
#include "features/sync/domain/path_item_map.h"
#include "support/run_task.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <algorithm>
#include <vector>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

using namespace korvane;

namespace {

constexpr int kScanFolders = 1000;
constexpr int kScanFilesPerFolder = 100;
constexpr int kBurstFiles = 10000;

// The drive's mapping file, written by the mirror's own store: every entry of the tree
// but "dossier 0" and what it holds (made while the application was away), each with an
// item id of the service's length.
QTemporaryDir& mappingFolder()
{
    static QTemporaryDir dir;
    return dir;
}

const QString kScanDrive = QStringLiteral("d1");

QTemporaryDir& scanTree()
{
    static QTemporaryDir dir;
    static bool built = false;
    if (!built) {
        built = true;
        PathItemMap mapped;
        int item = 0;
        const auto itemId = [&item] { return QStringLiteral("0b9d3c2e-5f1a-4e7b-9c8d-%1").arg(++item, 12, 10, QLatin1Char('0')); };
        for (int folder = 0; folder < kScanFolders; ++folder) {
            const QString path = dir.filePath(QStringLiteral("dossier %1").arg(folder));
            QDir().mkpath(path);
            if (folder != 0)
                mapped.set(path, itemId());
            for (int file = 0; file < kScanFilesPerFolder; ++file) {
                const QString filePath = path + QStringLiteral("/fichier %1.txt").arg(file);
                QFile out(filePath);
                if (out.open(QIODevice::WriteOnly))
                    out.write("x");
                if (folder != 0)
                    mapped.set(filePath, itemId());
            }
        }
        MappingStore store(mappingFolder().path(), kScanDrive);
        store.scheduleSave(mapped);
        store.flush();
    }
    return dir;
}

// One run of a program over the tree, from its start to its exit. `find` writes to
// /dev/null, as from a shell; the scan's counts come through a pipe, written the moment
// its scan ends: the time to that line is the scan's, and the rest of the process (above
// all the kernel freeing the watches when their descriptor closes, which the application
// does only when it quits) is timed apart.
struct TimedRun {
    double seconds = 0;
    // To the first line of output, or to the exit without any.
    double doneSeconds = 0;
    // User and system time of the process (all its threads).
    double cpuSeconds = 0;
    QByteArray output;
    bool ok = false;
};

double childrenCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

TimedRun timedRun(const QString& program, const QStringList& arguments, bool keepOutput)
{
    QProcess process;
    if (!keepOutput)
        process.setStandardOutputFile(QProcess::nullDevice());
    const double cpuBefore = childrenCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    TimedRun run;
    QByteArray output;
    if (keepOutput) {
        while (!output.contains('\n') && process.waitForReadyRead(600'000))
            output += process.readAllStandardOutput();
        run.doneSeconds = double(timer.nsecsElapsed()) / 1e9;
    }
    const bool finished = process.waitForFinished(600'000);
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!keepOutput || !output.contains('\n'))
        run.doneSeconds = run.seconds;
    run.cpuSeconds = childrenCpuSeconds() - cpuBefore;
    run.output = output + process.readAllStandardOutput();
    run.ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

// The scan's program; KORVANE_LOCAL_SCAN_HELPER names another build of it, to time an
// earlier version against `find` in the same way.
QString localScanHelper()
{
    const QString chosen = qEnvironmentVariable("KORVANE_LOCAL_SCAN_HELPER");
    return chosen.isEmpty() ? QStringLiteral(KORVANE_LOCAL_SCAN_HELPER) : chosen;
}

// KORVANE_LOCAL_SCAN_BEFORE names an earlier build of the scan's program, run in the same
// rounds as a fourth side, so that before and after see the same machine.
QString localScanBefore()
{
    return qEnvironmentVariable("KORVANE_LOCAL_SCAN_BEFORE");
}

// A run of the scan's program: its counts checked; the time it spent reading the mapping
// and its peak memory kept for the breakdown (both are the scan's).
struct ScanFigures {
    double mappingSeconds = 0;
    double peakKib = 0;
};

bool scanSeen(const TimedRun& run, ScanFigures* figures = nullptr)
{
    const QList<QByteArray> fields = run.output.trimmed().split(' ');
    const QByteArray expected = QByteArray::number(kScanFolders * (kScanFilesPerFolder + 1)) + ' '
        + QByteArray::number(kScanFolders + 1) + ' ' + QByteArray::number(kScanFilesPerFolder + 1);
    if (!run.ok || fields.size() != 5 || fields.mid(0, 3).join(' ') != expected)
        return false;
    if (figures) {
        figures->mappingSeconds = fields[3].toDouble() / 1e6;
        figures->peakKib = fields[4].toDouble();
    }
    return true;
}

// The peak resident memory of one run of a program, in KiB, as GNU time reports it: the
// program is started by time, a small process, so its own peak is not the benchmark's
// (a child forked from this process would count this process's pages as its own).
long peakKibOf(const QString& program, const QStringList& arguments)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("peak"));
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("/usr/bin/time"),
        QStringList { QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), report, program } + arguments);
    process.waitForFinished(600'000);
    QFile peak(report);
    return peak.open(QIODevice::ReadOnly) ? peak.readAll().trimmed().toLong() : 0;
}

struct Ratios {
    std::vector<double> perRound;
    double median() const
    {
        std::vector<double> sorted = perRound;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n == 0 ? 0 : n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    double low() const { return perRound.empty() ? 0 : *std::min_element(perRound.begin(), perRound.end()); }
    double high() const { return perRound.empty() ? 0 : *std::max_element(perRound.begin(), perRound.end()); }
};

double findSeconds = 0;
double scanSeconds = 0;
double scanWholeSeconds = 0;
double startSeconds = 0;
double walkSeconds = 0;
double beforeSeconds = 0;
Ratios scanRatios;
Ratios scanWholeRatios;
Ratios scanOwnRatios;
Ratios walkRatios;
Ratios beforeRatios;
std::vector<double> mappingReads;
std::vector<double> scanPeaks;
long findPeakKib = 0;
long startPeakKib = 0;

// The four sides (find, the scan, the scan walking again and the scan's program only
// started; five with an earlier build) are whole processes, one after the other in every
// round (each first in turn), so that all see the same machine and the same page cache.
void BM_InitialScanAgainstFind(benchmark::State& state)
{
    const QString root = scanTree().path();
    const QString helper = localScanHelper();
    const QStringList findArguments { root, QStringLiteral("-type"), QStringLiteral("f") };
    const QStringList scanArguments { root, mappingFolder().path(), kScanDrive };
    const QStringList walkArguments { root, mappingFolder().path(), kScanDrive, QStringLiteral("--walk") };
    const QStringList startArguments { QStringLiteral("--start-only") };
    const QString before = localScanBefore();
    const int sides = before.isEmpty() ? 4 : 5;
    timedRun(QStringLiteral("find"), findArguments, false);
    timedRun(helper, scanArguments, true);
    findPeakKib = peakKibOf(QStringLiteral("find"), findArguments);
    startPeakKib = peakKibOf(helper, startArguments);
    double find = 0;
    double scan = 0;
    double scanWhole = 0;
    double start = 0;
    double walk = 0;
    double earlier = 0;
    double findCpu = 0;
    double scanCpu = 0;
    qint64 round = 0;
    for (auto _ : state) {
        TimedRun findRun;
        TimedRun scanRun;
        TimedRun walkRun;
        TimedRun beforeRun;
        TimedRun startRun;
        for (int side = 0; side < sides; ++side) {
            switch ((round + side) % sides) {
            case 0:
                findRun = timedRun(QStringLiteral("find"), findArguments, false);
                break;
            case 1:
                scanRun = timedRun(helper, scanArguments, true);
                break;
            case 2:
                walkRun = timedRun(helper, walkArguments, true);
                break;
            case 3:
                startRun = timedRun(helper, startArguments, true);
                break;
            default:
                beforeRun = timedRun(before, scanArguments, true);
                break;
            }
        }
        ++round;
        ScanFigures figures;
        if (!findRun.ok || !scanSeen(scanRun, &figures) || !scanSeen(walkRun) || !startRun.ok
            || (sides == 5 && !scanSeen(beforeRun))) {
            state.SkipWithError("the tree was not fully seen");
            break;
        }
        mappingReads.push_back(figures.mappingSeconds);
        scanPeaks.push_back(figures.peakKib);
        find += findRun.seconds;
        scan += scanRun.doneSeconds;
        scanWhole += scanRun.seconds;
        start += startRun.doneSeconds;
        walk += walkRun.doneSeconds;
        earlier += beforeRun.doneSeconds;
        findCpu += findRun.cpuSeconds;
        scanCpu += scanRun.cpuSeconds;
        scanRatios.perRound.push_back(findRun.seconds / scanRun.doneSeconds);
        scanWholeRatios.perRound.push_back(findRun.seconds / scanRun.seconds);
        scanOwnRatios.perRound.push_back(findRun.seconds / (scanRun.doneSeconds - startRun.doneSeconds));
        walkRatios.perRound.push_back(findRun.seconds / walkRun.doneSeconds);
        if (sides == 5)
            beforeRatios.perRound.push_back(findRun.seconds / beforeRun.doneSeconds);
        state.SetIterationTime(scanRun.doneSeconds);
    }
    findSeconds = find;
    scanSeconds = scan;
    scanWholeSeconds = scanWhole;
    startSeconds = start;
    walkSeconds = walk;
    beforeSeconds = earlier;
    state.counters["find_ms"] = round > 0 ? find * 1e3 / double(round) : 0;
    state.counters["scan_ms"] = round > 0 ? scan * 1e3 / double(round) : 0;
    state.counters["scan_to_exit_ms"] = round > 0 ? scanWhole * 1e3 / double(round) : 0;
    state.counters["start_only_ms"] = round > 0 ? start * 1e3 / double(round) : 0;
    state.counters["walk_again_ms"] = round > 0 ? walk * 1e3 / double(round) : 0;
    state.counters["find_cpu_ms"] = round > 0 ? findCpu * 1e3 / double(round) : 0;
    state.counters["scan_cpu_ms"] = round > 0 ? scanCpu * 1e3 / double(round) : 0;
    if (sides == 5)
        state.counters["before_ms"] = round > 0 ? earlier * 1e3 / double(round) : 0;
    state.counters["entries"] = kScanFolders * (kScanFilesPerFolder + 1);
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

BENCHMARK(BM_InitialScanAgainstFind)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_BurstOfCreations)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!mappingReads.empty()) {
        std::sort(mappingReads.begin(), mappingReads.end());
        std::sort(scanPeaks.begin(), scanPeaks.end());
        const double entries = kScanFolders * (kScanFilesPerFolder + 1);
        const double peak = scanPeaks[scanPeaks.size() / 2];
        std::printf("\nThreads: find 1; the scan 2 for the walk that watches (the caller and one beside it), 2 for the "
                    "listing's filter, 1 for the rest (reading the mapping, the visit, the look).\n"
                    "Reading the mapping file (%d paths), part of the scan: median %.1f ms (%.1f-%.1f).\n"
                    "Peak resident memory: find %ld KiB; the scan %.0f KiB, its program only started %ld KiB: "
                    "%.0f bytes an entry.\n",
            int(entries) - kScanFilesPerFolder - 1, mappingReads[mappingReads.size() / 2] * 1e3, mappingReads.front() * 1e3,
            mappingReads.back() * 1e3, findPeakKib, peak, startPeakKib, (peak - double(startPeakKib)) * 1024.0 / entries);
    }
    if (scanSeconds > 0 && walkSeconds > 0) {
        std::printf("\nRate of the initial scan / rate of find, from the start of each process to the end of its "
                    "scan (find's exit) (goal >= 0.9):\n"
                    "  one walk (the look after the pull from the watcher's listing): %.2f, per round median %.2f "
                    "(%.2f-%.2f)\n"
                    "  the same to the scan's exit (the watches freed):               %.2f, per round median %.2f "
                    "(%.2f-%.2f)\n"
                    "  the same without its program's start (--start-only taken off): %.2f, per round median %.2f "
                    "(%.2f-%.2f)\n"
                    "  the look after the pull walking the folder again:              %.2f, per round median %.2f "
                    "(%.2f-%.2f)\n",
            findSeconds / scanSeconds, scanRatios.median(), scanRatios.low(), scanRatios.high(),
            findSeconds / scanWholeSeconds, scanWholeRatios.median(), scanWholeRatios.low(), scanWholeRatios.high(),
            findSeconds / (scanSeconds - startSeconds), scanOwnRatios.median(), scanOwnRatios.low(),
            scanOwnRatios.high(),
            findSeconds / walkSeconds, walkRatios.median(), walkRatios.low(), walkRatios.high());
        if (beforeSeconds > 0)
            std::printf("  the earlier build (KORVANE_LOCAL_SCAN_BEFORE):                 %.2f, per round median %.2f "
                        "(%.2f-%.2f)\n",
                findSeconds / beforeSeconds, beforeRatios.median(), beforeRatios.low(), beforeRatios.high());
    }
    benchmark::Shutdown();
    return 0;
}
