/*
 * Walks a NavigationHistoryCubit through pushes, back and forward steps and a clear, comparing its
 * state along the way. That state is a list of optional folder ids with an index to the current
 * one, where nullopt is the root. The checks cover both ends of the list, the dropping of forward
 * entries and the limit on length.
 */
#include "features/files/application/navigation_history_cubit.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QtTest/QTest>

using namespace korvane;

namespace {

using Entries = QList<std::optional<QString>>;

std::optional<QString> folder(int n)
{
    return QStringLiteral("f%1").arg(n);
}

} // namespace

class NavigationHistoryCubitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pushBackForward()
    {
        NavigationHistoryCubit history;
        QCOMPARE(history.state(), NavigationHistoryState {});
        QVERIFY(!history.state().canGoBack() && !history.state().canGoForward());
        history.back();
        history.forward();
        // An index of -1 marks the empty history, and a step in either direction must leave it
        // there.
        QCOMPARE(history.state().index, -1);

        history.push(std::nullopt); // the root
        history.push(folder(1));
        history.push(folder(2));
        // Attached after the first three pushes, so the count below covers the repeated push
        // alone.
        QSignalSpy changes(&history, &StateHolderBase::stateChanged);
        history.push(folder(2)); // already current
        QCOMPARE(changes.count(), 0);

        history.back();
        history.back();
        QCOMPARE(history.state(), (NavigationHistoryState { Entries { std::nullopt, folder(1), folder(2) }, 0 }));
        history.back(); // at the start
        QCOMPARE(history.state().index, 0);
        QVERIFY(history.state().canGoForward());
        history.forward();
        QCOMPARE(history.state().index, 1);

        // A new folder from the middle drops the forward entries.
        history.push(folder(3));
        QCOMPARE(history.state(), (NavigationHistoryState { Entries { std::nullopt, folder(1), folder(3) }, 2 }));
        history.forward(); // at the end
        QCOMPARE(history.state().index, 2);
        QVERIFY(!history.state().canGoForward());

        history.clear();
        QCOMPARE(history.state(), NavigationHistoryState {});
    }

    void keepsTheNewestFiftyEntries()
    {
        NavigationHistoryCubit history;
        for (int n = 0; n < 60; ++n)
            history.push(folder(n));
        // Sixty pushes, f0 to f59, overflow the limit by ten: f0 to f9 fall off the front, f10
        // becomes the first entry and the index ends at 49.
        QCOMPARE(history.state().entries.size(), NavigationHistoryCubit::kMaxEntries);
        QCOMPARE(history.state().entries.first(), folder(10));
        QCOMPARE(history.state().entries.last(), folder(59));
        QCOMPARE(history.state().index, 49);
    }
};

KORVANE_TEST(NavigationHistoryCubitTest)
#include "navigation_history_cubit_test.moc"
