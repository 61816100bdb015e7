// The file browser's list of a 10,000-item folder against a plain QTableView over a
// QStandardItemModel holding the same rows, in the same run: time to the first painted
// frame and time to scroll through the folder page by page. Prints both ratios.
#include "core/common/clock.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/application/files_sort_cubit.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/presentation/files_list_view.h"
#include "platform_adapter/in_memory_preferences.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace korvane;

namespace {

constexpr int kItems = 10'000;
constexpr int kScrollPages = 60;
const QSize kWindow(1200, 800);

QList<DriveItem> folderOfItems()
{
    QList<DriveItem> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        DriveItem item;
        item.id = QStringLiteral("item-%1").arg(i);
        item.driveId = QStringLiteral("drive");
        item.name = QStringLiteral("Document %1.docx").arg(i, 5, 10, QLatin1Char('0'));
        item.kind = i % 10 == 0 ? ItemKind::Folder : ItemKind::File;
        item.parentId = QStringLiteral("root");
        item.size = 1000 + i;
        item.mimeType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
        item.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + i, Qt::UTC);
        item.updatedAt = QDateTime::fromSecsSinceEpoch(1'700'100'000 + i, Qt::UTC);
        items.append(item);
    }
    return items;
}

const QList<DriveItem>& folder()
{
    static const QList<DriveItem> items = folderOfItems();
    return items;
}

// The same rows as the browser shows them: name, owner, date and size.
QStandardItemModel* plainModel(QObject* parent)
{
    auto* model = new QStandardItemModel(kItems, 4, parent);
    for (int row = 0; row < kItems; ++row) {
        const DriveItem& item = folder().at(row);
        model->setItem(row, 0, new QStandardItem(item.name));
        model->setItem(row, 1, new QStandardItem(QStringLiteral("Moi")));
        model->setItem(row, 2, new QStandardItem(item.updatedAt.toString(QStringLiteral("d MMM yyyy"))));
        model->setItem(row, 3, new QStandardItem(QString::number(item.size)));
    }
    return model;
}

void scrollThrough(QAbstractItemView& view)
{
    QScrollBar* bar = view.verticalScrollBar();
    for (int page = 0; page < kScrollPages; ++page) {
        bar->setValue(bar->value() + view.viewport()->height());
        view.viewport()->repaint();
    }
}

struct Browser {
    InMemoryPreferences preferences;
    FilesSortCubit sort { preferences };
    DeletionBroadcaster deletions;
    SelectionCubit selection { deletions };
    ManualClock clock;
    FilesListView view { sort, selection, clock };

    Browser()
    {
        view.resize(kWindow);
        view.setFolder(folder(), true);
        view.show();
        benchmark::DoNotOptimize(view.grab());
    }
    ~Browser() { selection.close(); }
};

struct Plain {
    QTableView view;
    Plain()
    {
        view.setModel(plainModel(&view));
        view.verticalHeader()->hide();
        view.resize(kWindow);
        view.show();
        benchmark::DoNotOptimize(view.grab());
    }
};

void BM_BrowserFirstPaint(benchmark::State& state)
{
    (void)folder();
    for (auto _ : state)
        Browser browser;
}

void BM_PlainTableFirstPaint(benchmark::State& state)
{
    (void)folder();
    for (auto _ : state)
        Plain plain;
}

void BM_BrowserScroll(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Browser browser;
        auto* rows = browser.view.findChild<QListView*>(QStringLiteral("filesRows"));
        state.ResumeTiming();
        scrollThrough(*rows);
    }
}

void BM_PlainTableScroll(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Plain plain;
        state.ResumeTiming();
        scrollThrough(plain.view);
    }
}

BENCHMARK(BM_BrowserFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PlainTableFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BrowserScroll)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PlainTableScroll)->Unit(benchmark::kMillisecond)->Iterations(10);

// Keeps the real time per iteration of each benchmark to print the ratios.
class BrowserRatioReporter : public benchmark::ConsoleReporter {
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
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BrowserRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double paint = reporter.time("BM_BrowserFirstPaint") / reporter.time("BM_PlainTableFirstPaint");
    const double scroll = reporter.time("BM_BrowserScroll") / reporter.time("BM_PlainTableScroll");
    std::printf("\nRatio first paint, 10,000 items (browser list / plain table): %.2f (goal <= 1.5)\n", paint);
    std::printf("Ratio scrolling %d pages (browser list / plain table): %.2f\n", kScrollPages, scroll);
    benchmark::Shutdown();
    return 0;
}
