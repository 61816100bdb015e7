#include "features/sync/domain/path_item_map.h"
#include "support/test_registry.h"

#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QtTest/QTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <vector>

using namespace korvane;

// The mapping against the plainest model of what it promises: a path's item, the order
// in which paths were first added (a path removed and added again goes last), the paths
// of an item in that order, the paths removed since they were last taken.
class PathItemMapTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsItsModel_data()
    {
        QTest::addColumn<int>("paths");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("removalsInHundred");
        // Few paths, removed and added again often: holes, their dropping, and cells
        // emptied in the middle of a run of cells.
        QTest::newRow("few paths, many removals") << 40 << 20'000 << 40;
        // A mapping that grows to tens of thousands of paths, a few removed.
        QTest::newRow("many paths") << 30'000 << 40'000 << 2;
        // A sync folder's size: the entries, their text and the cells each past 2 MiB,
        // where the map's blocks are mapped on their own.
        QTest::newRow("blocks of a large folder") << 150'000 << 200'000 << 1;
    }

    void followsItsModel()
    {
        QFETCH(int, paths);
        QFETCH(int, steps);
        QFETCH(int, removalsInHundred);
        QRandomGenerator random(20261217);
        PathItemMap map;
        QHash<QString, QString> items;
        QList<QString> order;
        QSet<QString> removed;
        // Paths of many folders and of none, ending with a separator or not, with names
        // found in several folders.
        const auto pathOf = [](int number) {
            switch (number % 5) {
            case 0:
                return QStringLiteral("sans dossier %1").arg(number);
            case 1:
                return QStringLiteral("/home/u/Korvane/dossier %1/sous-dossier %2/").arg(number % 97).arg(number);
            case 2:
                return QStringLiteral("/ailleurs/dossier %1/fichier %2.txt").arg(number % 7).arg(number % 11);
            default:
                return QStringLiteral("/home/u/Korvane/dossier %1/fichier %2.txt").arg(number % 97).arg(number);
            }
        };
        for (int step = 0; step < steps; ++step) {
            const QString path = pathOf(random.bounded(paths));
            if (random.bounded(100) < removalsInHundred) {
                const bool had = items.remove(path);
                QCOMPARE(map.remove(path), had);
                if (had) {
                    order.removeOne(path);
                    removed.insert(path);
                }
            } else {
                // Few items, each at several paths, some set again to another item.
                const QString item = QString::number(step % 53);
                if (!items.contains(path))
                    order.append(path);
                items.insert(path, item);
                map.set(path, item);
            }
            if (step % 997 == 0) {
                QCOMPARE(map.takeRemoved(), removed);
                removed.clear();
            }
        }
        QCOMPARE(map.size(), items.size());
        QCOMPARE(map.paths(), order);
        QList<PathItemMap::Entry> entries;
        for (const QString& path : std::as_const(order))
            entries.append({ path, items.value(path) });
        QCOMPARE(map.entries(), entries);
        // A copy is what a save of the mapping writes out.
        const PathItemMap copied = map;
        QCOMPARE(copied.entries(), entries);
        for (int item = 0; item < 53; ++item) {
            QList<QString> expected;
            for (const QString& path : std::as_const(order)) {
                if (items.value(path) == QString::number(item))
                    expected.append(path);
            }
            QCOMPARE(map.pathsOf(QString::number(item)), expected);
        }
        QVERIFY(map.pathsOf(QStringLiteral("none")).isEmpty());

        // Every path asked for, mapped or not, one by one and many at once.
        std::vector<QString> asked;
        for (int number = 0; number < paths + 50; ++number)
            asked.push_back(pathOf(number));
        asked.push_back(QString());
        std::vector<QStringView> views(asked.begin(), asked.end());
        const std::unique_ptr<bool[]> found(new bool[asked.size()]);
        map.containsEach(views, std::span<bool>(found.get(), asked.size()));
        for (std::size_t i = 0; i < asked.size(); ++i) {
            const bool mapped = items.contains(asked[i]);
            QCOMPARE(found[i], mapped);
            QCOMPARE(map.contains(asked[i]), mapped);
            QCOMPARE(map.itemAt(asked[i]), mapped ? std::optional(items.value(asked[i])) : std::nullopt);
        }

        map.clear();
        QVERIFY(map.isEmpty());
        QVERIFY(!map.contains(order.value(0)));
        map.containsEach(views, std::span<bool>(found.get(), asked.size()));
        QVERIFY(std::none_of(found.get(), found.get() + asked.size(), [](bool mapped) { return mapped; }));
    }
};

KORVANE_TEST(PathItemMapTest)
#include "path_item_map_test.moc"
