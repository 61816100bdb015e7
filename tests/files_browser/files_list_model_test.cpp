/*
 * Checks how a FilesListModel reads back after its rows are set. setRows takes a list of items
 * with the positions to show, and setItems takes items shown in the order given. One test sets new
 * rows several times on the same model and reads them by row, as a list, by id and by index. The
 * other counts modelReset signals to tell which calls count as a change.
 */
#include "features/files/presentation/files_list_model.h"
#include "shared_models/drive_item.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QStringList>
#include <QtTest/QTest>

#include <vector>

using namespace korvane;

namespace {

// Ids are derived from names, so two lists built from the same names hold equal items, which the
// no-change test relies on.
QList<DriveItem> itemsNamed(const QStringList& names)
{
    QList<DriveItem> items;
    for (const QString& name : names) {
        DriveItem item;
        item.id = QStringLiteral("id-") + name;
        item.driveId = QStringLiteral("drive");
        item.name = name;
        items.append(item);
    }
    return items;
}

QStringList rowNames(const FilesListModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.itemAt(row).name);
    return names;
}

QStringList listNames(const QList<DriveItem>& items)
{
    QStringList names;
    for (const DriveItem& item : items)
        names.append(item.name);
    return names;
}

} // namespace

// The rows are places in the folder's list: every way of reading them follows the order,
// and none keeps an earlier order once the rows changed.
class FilesListModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyReadingFollowsTheLatestOrder()
    {
        const QList<DriveItem> folder = itemsNamed({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
        FilesListModel model;
        // The numbers are positions in folder, in display order: { 2, 0 } shows c then a. Leaving
        // b out makes rowOf give -1 for it.
        model.setRows(folder, { 2, 0 });
        const QStringList shown { QStringLiteral("c"), QStringLiteral("a") };
        QCOMPARE(rowNames(model), shown);
        QCOMPARE(listNames(model.items()), shown);
        QCOMPARE(model.rowOf(QStringLiteral("id-a")), 1);
        QCOMPARE(model.rowOf(QStringLiteral("id-b")), -1);
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("c"));
        QVERIFY(!model.index(2).isValid());

        model.setRows(folder, { 1, 2, 0 });
        const QStringList reordered { QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a") };
        // items() was already read for the earlier order, so a list kept from that call would show
        // up here.
        QCOMPARE(listNames(model.items()), reordered);
        QCOMPARE(rowNames(model), reordered);
        QCOMPARE(model.rowOf(QStringLiteral("id-a")), 2);

        model.setItems(itemsNamed({ QStringLiteral("z") }));
        QCOMPARE(listNames(model.items()), QStringList { QStringLiteral("z") });
    }

    // A folder read again with the same items keeps the view's rows (no reset, so no lost
    // scroll or current row); one changed item among them is a change.
    void theSameItemsAgainAreNoChange()
    {
        FilesListModel model;
        model.setRows(itemsNamed({ QStringLiteral("a"), QStringLiteral("b") }), { 1, 0 });
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        // Folder and positions both differ from the first call but still pick b then a; x is not
        // shown, so it does not count.
        model.setRows(itemsNamed({ QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("a") }), { 0, 2 });
        QCOMPARE(resets.count(), 0);
        model.setItems(itemsNamed({ QStringLiteral("b"), QStringLiteral("a") }));
        QCOMPARE(resets.count(), 0);

        QList<DriveItem> renamed = itemsNamed({ QStringLiteral("b"), QStringLiteral("a") });
        // Id and name stay equal here, so a comparison by those alone would miss the change.
        renamed[1].size = 12;
        model.setItems(renamed);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.itemAt(1).size, 12);
    }
};

KORVANE_TEST(FilesListModelTest)

#include "files_list_model_test.moc"
