// First materialization of a 10,000-file / 1,000-folder drive from the fake service,
// per item, against one repository upsert plus one file write of the same size, both
// measured in the same run; prints the ratio.
#include "data_engine/local_drive_repository_impl.h"
#include "support/run_task.h"
#include "sync/fake_mirror_tree.h"
#include "sync/mirror_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

using namespace korvane;
using namespace korvane::test;

namespace {

// Each folder is an item of its own, so the tree has 1000 * (10 + 1) = 11,000 items, the root left
// out. That product both divides the elapsed time and checks the listing, so the two follow a
// change here.
constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 10;
constexpr int kFileSize = 4096;

void BM_MaterializeTree(benchmark::State& state)
{
    for (auto _ : state) {
        // Declared before the fixture, so it is destroyed after it, and the folder outlives what
        // works in it. A new one per iteration also starts each pull from nothing.
        QTemporaryDir dir;
        MirrorFixture fixture(dir.path());
        if (!fixture.start()) {
            state.SkipWithError("fake service did not start");
            return;
        }
        FakeMirrorTree tree(fixture.service, QStringLiteral("d1"), QStringLiteral("root"));
        const QByteArray content(kFileSize, 'x');
        for (int folder = 0; folder < kFolders; ++folder) {
            const QString folderId = QStringLiteral("f%1").arg(folder);
            tree.addFolder(folderId, tree.rootId(), QStringLiteral("Dossier %1").arg(folder));
            for (int file = 0; file < kFilesPerFolder; ++file)
                tree.addFile(QStringLiteral("i%1-%2").arg(folder).arg(file), folderId,
                    QStringLiteral("fichier %1.bin").arg(file), content);
        }
        // The clock starts once the service holds the whole tree, which keeps the building of
        // 11,000 items out of the figure.
        QElapsedTimer timer;
        timer.start();
        const bool pulled = fixture.startAndPull(tree, 3'600'000);
        // Seconds per item: a pull of 22 s gives 22 / 11,000 = 0.002, shown as 2000 microseconds.
        // It is set before the engine stops, so stopping is not counted.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9 / (kFolders * (kFilesPerFolder + 1)));
        if (!pulled || fixture.listing().size() != kFolders * (kFilesPerFolder + 1))
            state.SkipWithError("the tree was not materialized");
        runTask(fixture.engine->stop());
    }
}

// One cached-item upsert through the repository and one new file of the same size.
void BM_UpsertPlusFileWrite(benchmark::State& state)
{
    constexpr int kItems = 2000;
    for (auto _ : state) {
        QTemporaryDir dir;
        MirrorFixture fixture(dir.path());
        if (!fixture.start()) {
            state.SkipWithError("fake service did not start");
            return;
        }
        const QByteArray content(kFileSize, 'x');
        // QFile::open creates no missing folder, and no pull runs here that could make this one.
        QDir().mkpath(fixture.syncRoot());
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kItems; ++i) {
            DriveItem item;
            item.id = QStringLiteral("i%1").arg(i);
            item.driveId = QStringLiteral("d1");
            item.name = QStringLiteral("fichier %1.bin").arg(i);
            item.parentId = QStringLiteral("root");
            item.size = kFileSize;
            item.updatedAt = fixture.clock.nowUtc();
            runTask(fixture.cache->upsertItem(item));
            // The names are new in each iteration's folder, so this times creating files, not
            // overwriting them. The file closes at the end of the loop body, so its flush is timed
            // too.
            QFile file(fixture.local(item.name));
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                state.SkipWithError("write failed");
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9 / kItems);
    }
}

// Manual time makes the library report what SetIterationTime was given; otherwise the set-up
// inside the loops would count. Both benchmarks keep the same unit, because the ratio divides
// their times as reported.
BENCHMARK(BM_MaterializeTree)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);
BENCHMARK(BM_UpsertPlusFileWrite)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Matches by prefix because the library appends the run's settings to the name, such as
    // "/iterations:1/manual_time". Gives 0 when no run has that prefix, for instance when a filter
    // left the benchmark out.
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
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double baseline = reporter.time("BM_UpsertPlusFileWrite");
    // A baseline of 0 means it was not measured, and the ratio is then printed as 0 instead of
    // dividing by zero. With 300 against 150 microseconds it is 2.00.
    const double ratio = baseline > 0 ? reporter.time("BM_MaterializeTree") / baseline : 0;
    std::printf("\nRatio per item, materialization / (upsert + file write): %.2f (goal <= 3.0)\n", ratio);
    benchmark::Shutdown();
    return 0;
}
