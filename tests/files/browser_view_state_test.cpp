/*
 * Checks the state behind the file browser's view: the order in which items are shown, the type
 * filter, the remembered sort and view mode, and the selection. Sorting is compared with short
 * lists written by hand and, for large generated folders, with the simple stable sort in
 * plainOrder. Orders are row indexes into the loaded list, which itself stays as it was, so equal
 * keys can be traced to their loaded place. The sort and view cubits read their preferences when
 * built and write changes back, while the selection listens to deletion events, which arrive later
 * and have to be waited for.
 */
#include "features/files/application/deletion_broadcaster.h"
#include "features/files/application/displayed_items.h"
#include "features/files/application/file_type_filter_controller.h"
#include "features/files/application/files_sort_cubit.h"
#include "features/files/application/selection_cubit.h"
#include "features/files/application/view_mode_cubit.h"
#include "features/files/domain/file_filter_engine.h"
#include "platform_adapter/in_memory_preferences.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

using namespace korvane;
using namespace korvane::test;

namespace {

// The id comes from the name, so two items with one name share an id unless the caller replaces
// it, as mixedFolder does. An empty mime leaves mimeType unset instead of storing an empty text.
// The day is a day of February 2026, so it must stay within 1 to 28.
DriveItem viewItem(const QString& name, ItemKind kind, qint64 size = 0, int day = 1, const QString& mime = {})
{
    DriveItem item;
    item.id = QStringLiteral("id-") + name;
    item.driveId = QStringLiteral("d1");
    item.name = name;
    item.kind = kind;
    item.size = size;
    item.updatedAt = QDateTime(QDate(2026, 2, day), QTime(10, 0), Qt::UTC);
    if (!mime.isEmpty())
        item.mimeType = mime;
    return item;
}

// In the database's order: kind, then name.
QList<DriveItem> sampleFolder()
{
    // Name, size and date each give the files another order: A b c by name, A c b by size, b c A
    // by date. Both folders have size 0, so a sort by size leaves them as loaded, Zeta before
    // alpha.
    return { viewItem("A", ItemKind::File, 100, 3), viewItem("b", ItemKind::File, 300, 1),
        viewItem("c", ItemKind::File, 200, 2), viewItem("Zeta", ItemKind::Folder, 0, 5),
        viewItem("alpha", ItemKind::Folder, 0, 4) };
}

QStringList shownNames(const QList<DriveItem>& items)
{
    QStringList names;
    for (const DriveItem& item : items)
        names.append(item.name);
    return names;
}

// The order shown, spelled out the plainest way: the kept items, folders first, each by
// its key (names lowered by Qt, then by code units), equal keys in the folder's order.
std::vector<quint32> plainOrder(const QList<DriveItem>& items, const FilesSortState& sort, const FileFilterEngine& filter)
{
    // Holds positions in items, not copies, in the folder's order to begin with; the stable sort
    // relies on that start for equal keys.
    std::vector<quint32> rows;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // An empty filter keeps folders; once a category is chosen, matches refuses them.
        if (filter.isEmpty() || filter.matches(items.at(i)))
            rows.push_back(quint32(i));
    }
    const auto keyOrder = [&](const DriveItem& a, const DriveItem& b) {
        switch (sort.field) {
        case SortField::name:
            // Lowering both names first and then comparing case-sensitively gives an order by code
            // units, independent of the locale.
            return QString::compare(a.name.toLower(), b.name.toLower(), Qt::CaseSensitive);
        case SortField::sizeBytes:
            return a.size < b.size ? -1 : int(a.size > b.size);
        case SortField::updatedAt:
            return a.updatedAt < b.updatedAt ? -1 : int(a.updatedAt > b.updatedAt);
        }
        return 0;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](quint32 x, quint32 y) {
        const DriveItem& a = items.at(x);
        const DriveItem& b = items.at(y);
        // Settled before the direction is looked at, so folders stay in front in a descending sort
        // too.
        if (a.isFolder() != b.isFolder())
            return a.isFolder();
        const int order = keyOrder(a, b);
        // Descending swaps the test instead of reversing the result. Equal keys then give false in
        // both directions and the stable sort keeps them as loaded: B, b stays B, b, where a
        // reversal would give b, B.
        return sort.direction == SortDirection::desc ? order > 0 : order < 0;
    });
    return rows;
}

// Names that differ by case, by accent, by length only, that lower to two units ('İ') or
// lie past ASCII in their first four units or after them.
QList<DriveItem> mixedFolder(int count, quint32 seed)
{
    // A fixed seed makes the generator repeat its sequence, so a failure can be reproduced.
    QRandomGenerator random(seed);
    const QString letters = QStringLiteral("aAbBzZ_[ 1\u00e9\u00c9\u0130\u00dfx");
    QList<DriveItem> items;
    for (int i = 0; i < count; ++i) {
        QString name;
        // One item in three has a name of 1 to 3 characters, the others 1 to 11. The short ones
        // collide often, which gives the sort equal keys to keep in order.
        const int length = 1 + random.bounded(i % 3 == 0 ? 3 : 11);
        for (int c = 0; c < length; ++c)
            name += letters.at(random.bounded(int(letters.size())));
        // About one item in seven is a folder. Sizes run from 0 to 39 and days from 1 to 20, so
        // with thousands of items equal sizes and dates are certain too.
        DriveItem item = viewItem(name, random.bounded(7) == 0 ? ItemKind::Folder : ItemKind::File,
            random.bounded(40), 1 + random.bounded(20), random.bounded(2) ? QStringLiteral("application/pdf") : QString());
        // viewItem would give equal names equal ids; the index keeps ids unique.
        item.id = QStringLiteral("id-%1").arg(i);
        items.append(item);
    }
    return items;
}

} // namespace

class BrowserViewStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sortOrders_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("name asc") << int(SortField::name) << int(SortDirection::asc)
                                  << QStringList { "alpha", "Zeta", "A", "b", "c" };
        QTest::newRow("name desc") << int(SortField::name) << int(SortDirection::desc)
                                   << QStringList { "Zeta", "alpha", "c", "b", "A" };
        // By date the folders are days 4 and 5, the files b, c, A days 1, 2, 3.
        QTest::newRow("date asc") << int(SortField::updatedAt) << int(SortDirection::asc)
                                  << QStringList { "alpha", "Zeta", "b", "c", "A" };
        QTest::newRow("date desc") << int(SortField::updatedAt) << int(SortDirection::desc)
                                   << QStringList { "Zeta", "alpha", "A", "c", "b" };
        QTest::newRow("size asc") << int(SortField::sizeBytes) << int(SortDirection::asc)
                                  << QStringList { "Zeta", "alpha", "A", "c", "b" };
        // The files turn round to 300, 200, 100, but Zeta and alpha do not: their sizes are equal,
        // and ties ignore the direction.
        QTest::newRow("size desc") << int(SortField::sizeBytes) << int(SortDirection::desc)
                                   << QStringList { "Zeta", "alpha", "b", "c", "A" };
    }

    // Folders first, then files, each in the sort order; the loaded list is not touched.
    void sortOrders()
    {
        QFETCH(int, field);
        QFETCH(int, direction);
        QFETCH(QStringList, expected);
        const QList<DriveItem> loaded = sampleFolder();
        const FilesSortState sort { SortField(field), SortDirection(direction) };
        QCOMPARE(shownNames(displayedItems(loaded, sort, FileFilterEngine())), expected);
        QCOMPARE(shownNames(loaded), (QStringList { "A", "b", "c", "Zeta", "alpha" }));
    }

    void namesCompareWithoutCase()
    {
        const QList<DriveItem> items { viewItem("b", ItemKind::File), viewItem("A", ItemKind::File),
            viewItem("a", ItemKind::File) };
        // The empty braces give the default sort state, ascending by name. A and a tie, so only
        // the place of b is checked.
        const QStringList ascending = shownNames(displayedItems(items, {}, FileFilterEngine()));
        QCOMPARE(ascending.last(), QStringLiteral("b"));
        const QStringList descending
            = shownNames(displayedItems(items, { SortField::name, SortDirection::desc }, FileFilterEngine()));
        QCOMPARE(descending.first(), QStringLiteral("b"));
    }

    // Names are compared lowered, by code units: only A-Z fold in ASCII ('[' and '_' stay
    // below the letters), accented capitals lower to their accented letters (above ASCII),
    // a shorter name comes before the longer one it begins, and names equal once lowered
    // keep the folder's order in either direction.
    void namesInLowerCaseByCodeUnits_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("expected");
        // The underscore (0x5F) sorts below z (0x7A) but above capital Z (0x5A), so ARCHIVE_1
        // before archiveZ shows that names are lowered, not raised. ÉTUDE.TXT comes before Été.txt
        // because u (0x75) is below é (0xE9).
        QTest::newRow("asc") << int(SortDirection::asc)
                             << QStringList { "zz dossier", "[x]", "archive-1", "ARCHIVE_1", "archiveZ", "etude.txt",
                                    "Rapport 2024 fin.pdf", "Rapport 2024 final.pdf", "rapport 2024 Final.pdf",
                                    "rapport 2024 finale.pdf", "zebra", "Zèbre", "ÉTUDE.TXT", "Été.txt" };
        // Not the exact reverse of the row above: Rapport 2024 final.pdf and rapport 2024
        // Final.pdf are equal once lowered and keep their loaded order.
        QTest::newRow("desc") << int(SortDirection::desc)
                              << QStringList { "zz dossier", "Été.txt", "ÉTUDE.TXT", "Zèbre", "zebra",
                                     "rapport 2024 finale.pdf", "Rapport 2024 final.pdf", "rapport 2024 Final.pdf",
                                     "Rapport 2024 fin.pdf", "etude.txt", "archiveZ", "ARCHIVE_1", "archive-1", "[x]" };
    }

    void namesInLowerCaseByCodeUnits()
    {
        QFETCH(int, direction);
        QFETCH(QStringList, expected);
        QList<DriveItem> items;
        for (const char* name : { "Zèbre", "Rapport 2024 final.pdf", "archiveZ", "Été.txt", "[x]", "etude.txt",
                 "rapport 2024 finale.pdf", "ARCHIVE_1", "zebra", "rapport 2024 Final.pdf", "ÉTUDE.TXT",
                 "archive-1", "Rapport 2024 fin.pdf" })
            items.append(viewItem(QString::fromUtf8(name), ItemKind::File));
        // The folder goes in among the files and has a name late in the alphabet, so its first
        // place in the ascending row is due to its kind alone.
        items.insert(6, viewItem("zz dossier", ItemKind::Folder));
        const FilesSortState sort { SortField::name, SortDirection(direction) };
        QCOMPARE(shownNames(displayedItems(items, sort, FileFilterEngine())), expected);
    }

    // A folder read from the cache is often in order already, in the reverse order or in a
    // few runs in order: the result is the same as for any other order, equal names keeping
    // the folder's order.
    void foldersInOrderAlready_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("rising, asc") << int(SortDirection::asc) << QStringList { "a", "B", "c" }
                                     << QStringList { "a", "B", "c" };
        QTest::newRow("rising, desc") << int(SortDirection::desc) << QStringList { "a", "B", "c" }
                                      << QStringList { "c", "B", "a" };
        // Reading the rising list backwards would give c, b, B, a; the equal names B and b must
        // keep their loaded order.
        QTest::newRow("rising with equals, desc") << int(SortDirection::desc) << QStringList { "a", "B", "b", "c" }
                                                  << QStringList { "c", "B", "b", "a" };
        QTest::newRow("falling with equals, asc") << int(SortDirection::asc) << QStringList { "c", "b", "B", "a" }
                                                  << QStringList { "a", "b", "B", "c" };
        // Ordered up to the last item, so a check that stops early would take the list as sorted.
        QTest::newRow("last out of place, asc") << int(SortDirection::asc) << QStringList { "a", "b", "d", "c" }
                                                << QStringList { "a", "b", "c", "d" };
        QTest::newRow("first out of place, desc") << int(SortDirection::desc) << QStringList { "a", "d", "c", "b" }
                                                  << QStringList { "d", "c", "b", "a" };
        // The cache's order by bytes: capitalised names first.
        QTest::newRow("by bytes, asc") << int(SortDirection::asc)
                                       << QStringList { "Budget", "Rapport", "Teaser", "notes", "sauvegarde" }
                                       << QStringList { "Budget", "notes", "Rapport", "sauvegarde", "Teaser" };
        QTest::newRow("by bytes, desc") << int(SortDirection::desc)
                                        << QStringList { "Budget", "Rapport", "notes", "zeta" }
                                        << QStringList { "zeta", "Rapport", "notes", "Budget" };
        // Two rising runs, B C and a b c, which have to be merged; on a tie the item from the
        // earlier run comes first.
        QTest::newRow("by bytes with equals, asc") << int(SortDirection::asc) << QStringList { "B", "C", "a", "b", "c" }
                                                   << QStringList { "a", "B", "b", "C", "c" };
        QTest::newRow("three runs, asc") << int(SortDirection::asc) << QStringList { "d", "e", "a", "f", "b", "c" }
                                         << QStringList { "a", "b", "c", "d", "e", "f" };
        QStringList falling;
        QStringList rising;
        // Twenty letters from t down to a: in an ascending sort each is a run of its own.
        // Appending builds the loaded list and prepending the expected one.
        for (char letter = 't'; letter >= 'a'; --letter) {
            falling.append(QString(QLatin1Char(letter)));
            rising.prepend(QString(QLatin1Char(letter)));
        }
        QTest::newRow("many runs, asc") << int(SortDirection::asc) << falling << rising;
    }

    void foldersInOrderAlready()
    {
        QFETCH(int, direction);
        QFETCH(QStringList, loaded);
        QFETCH(QStringList, expected);
        QList<DriveItem> items;
        for (const QString& name : loaded)
            items.append(viewItem(name, ItemKind::File));
        const FilesSortState sort { SortField::name, SortDirection(direction) };
        QCOMPARE(shownNames(displayedItems(items, sort, FileFilterEngine())), expected);
    }

    // A large folder's first rows are put in order before the others, which come the first
    // time a row past them is asked for: both give the order of the whole sort, whatever
    // the field, the direction, the filter, and however the folder comes.
    void firstRowsThenTheRest_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("filtered");
        // 0 leaves the folder as generated, 1 puts it in ascending order of the row's field, 2
        // reverses that.
        QTest::addColumn<int>("arrangement");
        QTest::newRow("name asc") << int(SortField::name) << int(SortDirection::asc) << false << 0;
        QTest::newRow("name desc") << int(SortField::name) << int(SortDirection::desc) << false << 0;
        QTest::newRow("name asc, in order already") << int(SortField::name) << int(SortDirection::asc) << false << 1;
        QTest::newRow("name desc, in order already") << int(SortField::name) << int(SortDirection::desc) << false << 1;
        QTest::newRow("name asc, in the reverse order") << int(SortField::name) << int(SortDirection::asc) << false << 2;
        QTest::newRow("name asc, filtered") << int(SortField::name) << int(SortDirection::asc) << true << 0;
        QTest::newRow("size asc") << int(SortField::sizeBytes) << int(SortDirection::asc) << false << 0;
        QTest::newRow("size desc, in order already") << int(SortField::sizeBytes) << int(SortDirection::desc) << false << 1;
        QTest::newRow("date desc, filtered") << int(SortField::updatedAt) << int(SortDirection::desc) << true << 0;
    }

    void firstRowsThenTheRest()
    {
        QFETCH(int, field);
        QFETCH(int, direction);
        QFETCH(bool, filtered);
        QFETCH(int, arrangement);
        const FilesSortState sort { SortField(field), SortDirection(direction) };
        // The generated names hold no dot, so the filter goes by MIME type. About 3000 x 6/7 x
        // 1/2, near 1290 files, remain, which is more than the 600 rows of the largest step below.
        const FileFilterEngine filter = filtered ? FileFilterEngine({ FileTypeFilter::documents }) : FileFilterEngine();
        QList<DriveItem> items = mixedFolder(3000, 17);
        // The row's own field is used, so the size row gets a folder rising by size; reversing
        // also puts the folders last and turns equal keys round.
        if (arrangement != 0) {
            // As the cache reads a folder: in the order shown for ascending names.
            const std::vector<quint32> rising = plainOrder(items, { sort.field, SortDirection::asc }, {});
            QList<DriveItem> arranged;
            for (const quint32 index : rising)
                arranged.append(items.at(index));
            if (arrangement == 2)
                std::reverse(arranged.begin(), arranged.end());
            items = arranged;
        }
        // Computed after the rearranging, because the indexes and the order of equal keys refer to
        // the list as it now stands.
        const std::vector<quint32> expected = plainOrder(items, sort, filter);
        for (const std::size_t first : { std::size_t(0), std::size_t(1), std::size_t(40), std::size_t(600) }) {
            // A new order for each step, since rows() completes it for good. The last argument is
            // the number of rows sorted up front; 0 leaves the whole sort for later.
            DisplayedOrder order(items, sort, filter, first);
            QCOMPARE(order.size(), expected.size());
            QVERIFY(!order.isWhole());
            for (std::size_t row = 0; row < first; ++row)
                QCOMPARE(order.at(row), expected[row]);
            // Reading the prepared rows must not set off the rest of the sort; asking for rows()
            // does.
            QVERIFY(!order.isWhole());
            QCOMPARE(order.rows(), expected);
            QVERIFY(order.isWhole());
        }
        QCOMPARE(displayedOrder(items, sort, filter), expected);
    }

    void typeFilterKeepsMatchingFilesOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<int>("category");
        QTest::addColumn<bool>("matches");
        // The extension counts without regard to case, and the empty mime leaves the item without
        // a type.
        QTest::newRow("pdf by extension") << "Rapport.PDF"
                                          << "" << int(FileTypeFilter::documents) << true;
        // The name is archive but there is no dot, so it is not taken for an extension.
        QTest::newRow("no extension") << "archive"
                                      << "" << int(FileTypeFilter::archives) << false;
        // The bin extension does not make a document; the MIME type gets the item accepted.
        QTest::newRow("sheet by mime") << "x.bin"
                                       << "application/vnd.oasis.opendocument.spreadsheet"
                                       << int(FileTypeFilter::documents) << true;
        QTest::newRow("last extension wins") << "photo.jpg.zip"
                                             << "" << int(FileTypeFilter::archives) << true;
        QTest::newRow("not a photo") << "photo.jpg.zip"
                                     << "" << int(FileTypeFilter::photos) << false;
        QTest::newRow("video by mime") << "clip"
                                       << "video/mp4" << int(FileTypeFilter::videos) << true;
        QTest::newRow("audio by extension") << "chant.FLAC"
                                            << "" << int(FileTypeFilter::audio) << true;
    }

    void typeFilterKeepsMatchingFilesOnly()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(int, category);
        QFETCH(bool, matches);
        const FileFilterEngine engine({ FileTypeFilter(category) });
        QCOMPARE(engine.matches(viewItem(name, ItemKind::File, 1, 1, mime)), matches);
        // With any category chosen, folders disappear.
        QVERIFY(!engine.matches(viewItem(name, ItemKind::Folder)));
        QVERIFY(FileFilterEngine().matches(viewItem(name, ItemKind::Folder)));
    }

    // selectOnly announces even an unchanged choice, while clear stays silent when nothing is
    // chosen: 0 after the first clear, 2 after two equal choices, 3 after two more clears.
    void filterControllerNotifiesEveryChoice()
    {
        FileTypeFilterController controller;
        QSignalSpy changes(&controller, &FileTypeFilterController::valueChanged);
        controller.clear();
        QCOMPARE(changes.count(), 0);
        controller.selectOnly(FileTypeFilter::photos);
        controller.selectOnly(FileTypeFilter::photos);
        QCOMPARE(changes.count(), 2);
        QCOMPARE(controller.value(), QSet<FileTypeFilter> { FileTypeFilter::photos });
        controller.clear();
        controller.clear();
        QCOMPARE(changes.count(), 3);
    }

    // A null text means that the key is not stored. Unknown values fall back to name ascending,
    // and the stored names are matched with case, so SIZEBYTES counts as unknown.
    void storedSortOrder_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<int>("expectedField");
        QTest::addColumn<int>("expectedDirection");
        QTest::newRow("absent") << QString() << QString() << int(SortField::name) << int(SortDirection::asc);
        QTest::newRow("date desc") << "updatedAt"
                                   << "desc" << int(SortField::updatedAt) << int(SortDirection::desc);
        QTest::newRow("size") << "sizeBytes"
                              << "asc" << int(SortField::sizeBytes) << int(SortDirection::asc);
        QTest::newRow("other case") << "SIZEBYTES"
                                    << "DESC" << int(SortField::name) << int(SortDirection::asc);
    }

    void storedSortOrder()
    {
        QFETCH(QString, field);
        QFETCH(QString, direction);
        QFETCH(int, expectedField);
        QFETCH(int, expectedDirection);
        InMemoryPreferences preferences;
        // The preferences are filled before the cubit is built, because it takes its state from
        // them at that point.
        if (!field.isNull())
            preferences.setString(FilesSortCubit::kFieldKey, field);
        if (!direction.isNull())
            preferences.setString(FilesSortCubit::kDirectionKey, direction);
        FilesSortCubit sort(preferences);
        QCOMPARE(sort.state(), (FilesSortState { SortField(expectedField), SortDirection(expectedDirection) }));
    }

    // Choosing the current field flips its direction; choosing another starts it ascending.
    void setFieldFlipsThenStarts()
    {
        InMemoryPreferences preferences;
        FilesSortCubit sort(preferences);
        sort.setField(SortField::name);
        QCOMPARE(sort.state(), (FilesSortState { SortField::name, SortDirection::desc }));
        sort.setField(SortField::name);
        QCOMPARE(sort.state().direction, SortDirection::asc);
        // Leaves name descending, so the ascending result below shows that the new field does not
        // inherit the direction.
        sort.setField(SortField::name);
        sort.setField(SortField::sizeBytes);
        QCOMPARE(sort.state(), (FilesSortState { SortField::sizeBytes, SortDirection::asc }));
        QCOMPARE(preferences.getString(FilesSortCubit::kFieldKey), QStringLiteral("sizeBytes"));
        QCOMPARE(preferences.getString(FilesSortCubit::kDirectionKey), QStringLiteral("asc"));
        // A new holder reads the order back.
        QCOMPARE(FilesSortCubit(preferences).state(), sort.state());
    }

    void viewModeIsKept()
    {
        InMemoryPreferences preferences;
        // Starts from a stored grid: one toggle gives list, and two more go through grid back to
        // list.
        preferences.setString(ViewModeCubit::kKey, QStringLiteral("grid"));
        ViewModeCubit mode(preferences);
        QCOMPARE(mode.state(), ViewMode::grid);
        mode.toggle();
        QCOMPARE(preferences.getString(ViewModeCubit::kKey), QStringLiteral("list"));
        mode.toggle();
        mode.toggle();
        QCOMPARE(mode.state(), ViewMode::list);
        QCOMPARE(preferences.getString(ViewModeCubit::kKey), QStringLiteral("list"));
    }

    void selectionToggleRangeAndAll()
    {
        DeletionBroadcaster deletions;
        SelectionCubit selection(deletions);
        const QList<DriveItem> list = sampleFolder();
        selection.toggle(list.at(1));
        selection.toggle(list.at(3));
        selection.toggle(list.at(1));
        QCOMPARE(shownNames(selection.state().items()), QStringList { "Zeta" });
        QCOMPARE(selection.only()->name, QStringLiteral("Zeta"));

        selection.clear();
        selection.selectRange(QStringLiteral("id-A"), QStringLiteral("id-c"), list);
        QCOMPARE(shownNames(selection.state().items()), (QStringList { "A", "b", "c" }));
        selection.clear();
        // The anchor lies after the target; the range covers the same three items.
        selection.selectRange(QStringLiteral("id-c"), QStringLiteral("id-A"), list);
        QCOMPARE(selection.count(), 3);
        // only() yields an item for a selection of exactly one.
        QVERIFY(!selection.only());
        // The range adds to what is selected; an unknown anchor selects the target alone.
        selection.selectRange(QStringLiteral("gone"), QStringLiteral("id-alpha"), list);
        QCOMPARE(selection.count(), 4);
        // An unknown target changes nothing, unlike an unknown anchor.
        selection.selectRange(QStringLiteral("id-A"), QStringLiteral("gone"), list);
        QCOMPARE(selection.count(), 4);
        // 100 + 300 + 200 for the files, and 0 for the folder alpha.
        QCOMPARE(selection.selectedSizeBytes(), 600);

        // selectAll replaces: the four items become two.
        selection.selectAll(list.mid(0, 2));
        QCOMPARE(shownNames(selection.state().items()), (QStringList { "A", "b" }));
    }

    void deletionsLeaveTheSelection()
    {
        DeletionBroadcaster deletions;
        SelectionCubit selection(deletions);
        selection.selectAll(sampleFolder());
        QSignalSpy changes(&selection, &StateHolderBase::stateChanged);
        // Every listener of one event is called together: once the spy has an event,
        // the selection has had it too.
        QSignalSpy delivered(&deletions, &DeletionBroadcaster::events);
        // id-A is selected, but a restoration removes nothing; the next event names an item that
        // is not selected. Neither may announce a change.
        deletions.emitEvent({ "d1", { "id-A" }, DeletionOperation::Restored });
        deletions.emitEvent({ "d1", { "not-selected" }, DeletionOperation::Trashed });
        QVERIFY(waitUntil([&] { return delivered.count() == 2; }));
        QCOMPARE(changes.count(), 0);
        // Two ids leave in one event, and that makes one change, not two.
        deletions.emitEvent({ "d1", { "id-b", "id-c" }, DeletionOperation::PermanentlyDeleted });
        QVERIFY(waitUntil([&] { return delivered.count() == 3; }));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(shownNames(selection.state().items()), (QStringList { "A", "Zeta", "alpha" }));
        // After close the selection no longer reacts, though the broadcaster still delivers.
        selection.close();
        deletions.emitEvent({ "d1", { "id-A" }, DeletionOperation::Trashed });
        // Waiting for the fourth event matters: without it the unchanged count would prove
        // nothing, as the event might still be on its way.
        QVERIFY(waitUntil([&] { return delivered.count() == 4; }));
        QCOMPARE(changes.count(), 1);
    }
};

KORVANE_TEST(BrowserViewStateTest)
#include "browser_view_state_test.moc"
