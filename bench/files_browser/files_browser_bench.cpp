// The file browser's list of a 10,000-item folder against a plain QTableView over a lazy
// table model of the same rows, sorted by name as the browser's list is (a
// QSortFilterProxyModel, case ignored), in the same run: time from nothing to the first
// painted frame with every piece of work it queued done (the view idle), and time to
// scroll through the folder page by page. Each round runs both sides once, in turn,
// and turns the order every round, so neither always runs on caches the other warmed.
// Prints the median ratio over the rounds and its spread, in wall and thread CPU time.
// The folder comes in the order the cache reads it (by name); with --shuffled, in no order,
// as a listing of the service may come. --items=N sets the folder's size. With
// --unsorted-table the table shows the rows as they come, without the proxy (the earlier
// baseline, which does less than the browser: no sort).
#include "core/common/clock.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/application/files_sort_cubit.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/presentation/file_list_tile.h"
#include "features/files/presentation/files_list_model.h"
#include "features/files/presentation/files_list_view.h"
#include "platform_adapter/in_memory_preferences.h"

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string_view>
#include <time.h>
#include <vector>

using namespace korvane;

namespace {

int kItems = 10'000;
bool shuffled = false;
bool unsortedTable = false;
// --save=<file.png>: the browser's first paint saved there, and nothing timed, to compare
// two builds' pictures pixel for pixel.
const char* savePath = nullptr;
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
        item.name = QStringLiteral("Document %1.docx").arg(i, kItems > 100'000 ? 7 : kItems > 10'000 ? 6 : 5, 10, QLatin1Char('0'));
        item.kind = i % 10 == 0 ? ItemKind::Folder : ItemKind::File;
        item.parentId = QStringLiteral("root");
        item.size = 1000 + i;
        item.mimeType = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
        item.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + i, Qt::UTC);
        item.updatedAt = QDateTime::fromSecsSinceEpoch(1'700'100'000 + i, Qt::UTC);
        items.append(item);
    }
    if (shuffled)
        std::shuffle(items.begin(), items.end(), std::mt19937(20261217));
    return items;
}

const QList<DriveItem>& folder()
{
    static const QList<DriveItem> items = folderOfItems();
    return items;
}

// What a Qt developer writes for the same table: the folder's items kept as they come,
// every cell computed when the view asks for it (the date and the size formatted then),
// the four columns of the browser's table.
class LazyFolderModel : public QAbstractTableModel {
public:
    LazyFolderModel(QList<DriveItem> items, QObject* parent)
        : QAbstractTableModel(parent)
        , m_items(std::move(items))
        , m_locale(QLocale::French, QLocale::France)
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const DriveItem& item = m_items.at(index.row());
        switch (index.column()) {
        case 0:
            return item.name;
        case 1:
            return QStringLiteral("Moi");
        case 2:
            return m_locale.toString(item.updatedAt.toLocalTime().date(), QStringLiteral("d MMM yyyy"));
        case 3:
            return m_locale.formattedDataSize(item.size, 1, QLocale::DataSizeTraditionalFormat);
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        static const std::array<QString, 4> titles { QStringLiteral("Nom"), QStringLiteral("Propriétaire"),
            QStringLiteral("Dernière modif."), QStringLiteral("Taille") };
        return titles.at(std::size_t(section));
    }

private:
    QList<DriveItem> m_items;
    QLocale m_locale;
};

void scrollThrough(QAbstractItemView& view)
{
    QScrollBar* bar = view.verticalScrollBar();
    for (int page = 0; page < kScrollPages; ++page) {
        bar->setValue(bar->value() + view.viewport()->height());
        view.viewport()->repaint();
    }
}

// Runs what the views queued (posted events, zero-delay timers) until nothing is left.
void settle()
{
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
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
        settle();
        const auto* model = dynamic_cast<const FilesListModel*>(rows().model());
        if (!model || !model->isOrderWhole()) {
            std::fprintf(stderr, "the browser's order was left unfinished after its first paint\n");
            std::abort();
        }
    }
    ~Browser() { selection.close(); }
    QAbstractItemView& rows() { return *view.findChild<QListView*>(QStringLiteral("filesRows")); }
};

// Rows as tall as the browser's, all of one height, so both sides paint as many rows.
struct Plain {
    QTableView view;
    Plain()
    {
        view.verticalHeader()->hide();
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->setDefaultSectionSize(FileListTile::kTableRowHeight);
        auto* source = new LazyFolderModel(folder(), &view);
        if (unsortedTable) {
            view.setModel(source);
        } else {
            auto* proxy = new QSortFilterProxyModel(&view);
            proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
            proxy->setSourceModel(source);
            view.setModel(proxy);
            view.setSortingEnabled(true);
            view.sortByColumn(0, Qt::AscendingOrder);
        }
        view.horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.resize(kWindow);
        view.show();
        benchmark::DoNotOptimize(view.grab());
        settle();
    }
    QAbstractItemView& rows() { return view; }
};

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Spent {
    double wall = 0;
    double cpu = 0;
};

class Stopwatch {
public:
    Stopwatch()
        : m_wall(std::chrono::steady_clock::now())
        , m_cpu(threadCpuSeconds())
    {
    }
    Spent elapsed() const
    {
        return { std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count(),
            threadCpuSeconds() - m_cpu };
    }

private:
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu;
};

struct Rounds {
    std::vector<Spent> browser;
    std::vector<Spent> plain;
};

Rounds firstPaintRounds;
Rounds scrollRounds;

// The time from nothing to the synchronous render of the window and the work it queued;
// tearing down is not counted.
template <typename View> Spent firstPaint()
{
    Stopwatch stopwatch;
    auto view = std::make_unique<View>();
    const Spent spent = stopwatch.elapsed();
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return spent;
}

template <typename View> Spent scroll()
{
    View view;
    // The window exposed first, or repainting it would draw nothing.
    QCoreApplication::processEvents();
    Stopwatch stopwatch;
    scrollThrough(view.rows());
    return stopwatch.elapsed();
}

void runRound(Rounds& rounds, Spent (*browser)(), Spent (*plain)(), bool plainFirst)
{
    if (plainFirst) {
        rounds.plain.push_back(plain());
        rounds.browser.push_back(browser());
    } else {
        rounds.browser.push_back(browser());
        rounds.plain.push_back(plain());
    }
}

void BM_FirstPaintPairs(benchmark::State& state)
{
    (void)folder();
    // One of each first: fonts, icons and styles loaded once for the process.
    (void)firstPaint<Browser>();
    (void)firstPaint<Plain>();
    bool plainFirst = false;
    for (auto _ : state) {
        runRound(firstPaintRounds, &firstPaint<Browser>, &firstPaint<Plain>, plainFirst);
        plainFirst = !plainFirst;
    }
}

void BM_ScrollPairs(benchmark::State& state)
{
    bool plainFirst = false;
    for (auto _ : state) {
        runRound(scrollRounds, &scroll<Browser>, &scroll<Plain>, plainFirst);
        plainFirst = !plainFirst;
    }
}

BENCHMARK(BM_FirstPaintPairs)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ScrollPairs)->Unit(benchmark::kMillisecond)->Iterations(10);

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<double> timesOf(const std::vector<Spent>& spent, double Spent::*which)
{
    std::vector<double> result;
    for (const Spent& s : spent)
        result.push_back(s.*which);
    return result;
}

void printRounds(const char* label, const Rounds& rounds, double Spent::*which, const char* clock)
{
    if (rounds.browser.empty())
        return;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < rounds.browser.size(); ++i)
        ratios.push_back(rounds.browser[i].*which / (rounds.plain[i].*which));
    std::sort(ratios.begin(), ratios.end());
    const std::vector<double> browser = timesOf(rounds.browser, which);
    const std::vector<double> plain = timesOf(rounds.plain, which);
    const auto [browserLow, browserHigh] = std::minmax_element(browser.begin(), browser.end());
    const auto [plainLow, plainHigh] = std::minmax_element(plain.begin(), plain.end());
    const std::size_t quarter = ratios.size() / 4;
    std::printf("%s, %s: ratio %.2f (rounds %.2f-%.2f, middle half %.2f-%.2f); browser %.1f ms (%.1f-%.1f), "
                "plain %.1f ms (%.1f-%.1f), %zu rounds\n",
        label, clock, median(ratios), ratios.front(), ratios.back(), ratios[quarter],
        ratios[ratios.size() - 1 - quarter], median(browser) * 1e3, *browserLow * 1e3, *browserHigh * 1e3,
        median(plain) * 1e3, *plainLow * 1e3, *plainHigh * 1e3, ratios.size());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto last = std::remove_if(argv + 1, argv + argc, [](const char* arg) {
        return std::string_view(arg) == "--shuffled";
    });
    shuffled = last != argv + argc;
    argc = int(last - argv);
    const auto plainLast = std::remove_if(argv + 1, argv + argc, [](const char* arg) {
        return std::string_view(arg) == "--unsorted-table";
    });
    unsortedTable = plainLast != argv + argc;
    argc = int(plainLast - argv);
    const auto sized = std::remove_if(argv + 1, argv + argc, [](const char* arg) {
        const std::string_view option(arg);
        if (!option.starts_with("--items="))
            return false;
        kItems = std::atoi(arg + 8);
        return true;
    });
    argc = int(sized - argv);
    const auto saving = std::remove_if(argv + 1, argv + argc, [](const char* arg) {
        if (!std::string_view(arg).starts_with("--save="))
            return false;
        savePath = arg + 7;
        return true;
    });
    argc = int(saving - argv);
    if (savePath) {
        Browser browser;
        return browser.view.grab().save(QString::fromUtf8(savePath)) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nFirst paint of %d items%s to idle and scrolling %d pages, browser list against a lazy table "
                "model%s (goal for first paint: at most 1.5)\n",
        kItems, shuffled ? " in no order" : " in the cache's order", kScrollPages,
        unsortedTable ? ", unsorted" : " sorted by name through a QSortFilterProxyModel");
    printRounds("first paint", firstPaintRounds, &Spent::wall, "wall");
    printRounds("first paint", firstPaintRounds, &Spent::cpu, "thread CPU");
    printRounds("scrolling", scrollRounds, &Spent::wall, "wall");
    printRounds("scrolling", scrollRounds, &Spent::cpu, "thread CPU");
    benchmark::Shutdown();
    return 0;
}
