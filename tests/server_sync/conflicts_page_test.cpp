/*
 * Drives the conflicts page and its tiles as a user would: rows go into the fixture's database,
 * the page opens over a real cubit, and the tests find widgets by object name, click them and read
 * their labels. Page and cubit work asynchronously, so the tests poll for the expected view or
 * tile count before going on. Two tests need no page and check a tile, or its text helpers, from
 * hand-made ConflictView values. Each test gets a fresh fixture, and the page must go before it
 * because its cubit was built on the fixture's store and clock.
 */
#include "features/sync/application/conflicts_cubit.h"
#include "features/sync/presentation/conflict_tile.h"
#include "features/sync/presentation/conflicts_page.h"
#include "server_sync_fixture.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QtTest/QTest>
#include <memory>

using namespace korvane;
using namespace korvane::test;

// The conflicts screen on the offscreen platform, over real conflict rows.
class ConflictsPageTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ServerSyncFixture> f;
    // Declared after f, so even without cleanup() it would be destroyed first.
    std::unique_ptr<ConflictsPage> m_page;

    // The page takes ownership of the cubit. Most tests add their rows before calling this, so the
    // first load finds them.
    void open()
    {
        m_page = std::make_unique<ConflictsPage>(std::make_unique<ConflictsCubit>(*f->conflictStore, f->clock));
        m_page->resize(720, 900);
        m_page->show();
    }
    // Reaches the stack through the parent of the loading view, so that view must exist whichever
    // one is in front. The cast is unchecked and holds only while that parent is laid out by a
    // QStackedLayout.
    QWidget* current() const
    {
        auto* stack = m_page->findChild<QWidget*>(QStringLiteral("conflictsLoading"))->parentWidget();
        return static_cast<QStackedLayout*>(stack->layout())->currentWidget();
    }
    // Asks for the current view again at each check, because the page changes views as its tasks
    // finish.
    bool showing(const QString& objectName) const
    {
        return waitUntil([&] { return current()->objectName() == objectName; });
    }
    // isVisible() is false for a tile under a hidden parent too, so the count is zero whenever the
    // list is not the view in front. The order is that of the child objects, and the tests index
    // into it.
    QList<ConflictTile*> tiles() const
    {
        QList<ConflictTile*> visible;
        for (ConflictTile* tile : m_page->findChildren<ConflictTile*>())
            if (tile->isVisible())
                visible << tile;
        return visible;
    }
    // A tooltip wins over the label's own text. A missing label and an empty one both give an
    // empty string, so tests that need a label to be absent look it up with findChild instead.
    static QString text(QWidget* tile, const QString& name)
    {
        auto* label = tile->findChild<QLabel*>(name);
        return label ? label->toolTip().isEmpty() ? label->text() : label->toolTip() : QString();
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<ServerSyncFixture>();
        QVERIFY(f->start());
    }
    // Page first: its cubit was built on the fixture's store and clock.
    void cleanup()
    {
        m_page.reset();
        f.reset();
    }

    void listsConflictsNewestFirst()
    {
        f->addItem(QStringLiteral("i1"), QStringLiteral("Budget 2026.xlsx"));
        f->addConflict(QStringLiteral("i1"), QStringLiteral("update_update"), 1'750'000'000);
        // No item row exists for this id, so the tile has only the conflict itself to show: the id
        // in place of a name, the raw kind, and no metadata line. It is 100 seconds newer than the
        // other, hence first.
        f->addConflict(QStringLiteral("ghost-id"), QStringLiteral("remote_fork"), 1'750'000'100);
        open();
        QVERIFY(showing(QStringLiteral("conflictsList")));
        const QList<ConflictTile*> shown = tiles();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(text(shown[0], QStringLiteral("conflictName")), QStringLiteral("ghost-id"));
        QCOMPARE(text(shown[0], QStringLiteral("conflictKind")), QStringLiteral("remote_fork"));
        QVERIFY(!shown[0]->findChild<QLabel*>(QStringLiteral("conflictMetadata")));
        // Built through local time, so the comparison holds in whatever time zone the test runs.
        const QString detected = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC)
                                     .toLocalTime()
                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(text(shown[1], QStringLiteral("conflictName")), QStringLiteral("Budget 2026.xlsx"));
        QCOMPARE(text(shown[1], QStringLiteral("conflictKind")), QStringLiteral("Modifié des deux côtés"));
        QCOMPARE(text(shown[1], QStringLiteral("conflictDetected")), QStringLiteral("Détecté le ") + detected);
        QVERIFY(text(shown[1], QStringLiteral("conflictMetadata")).startsWith(QStringLiteral("Taille locale ")));
        QCOMPARE(text(shown[1], QStringLiteral("conflictFingerprint")), QStringLiteral("Empreinte abcdef012345"));
    }

    // A kept tile told what the cache learnt since: the detail lines come in under the
    // detection time, metadata above fingerprint, and go when the cache forgets the item.
    void aTileShowsTheNewerStateOfItsConflictInPlace()
    {
        ConflictView conflict;
        conflict.id = 7;
        conflict.itemId = QStringLiteral("i7");
        conflict.kind = QStringLiteral("update_update");
        conflict.createdAt = QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC);
        ConflictTile tile(conflict);
        QVERIFY(!tile.findChild<QLabel*>(QStringLiteral("conflictMetadata")));

        ConflictView known = conflict;
        known.name = QStringLiteral("Budget.xlsx");
        known.sizeBytes = 2048;
        known.contentHash = QStringLiteral("abcdef0123456789");
        tile.setConflict(known);
        QCOMPARE(text(&tile, QStringLiteral("conflictName")), QStringLiteral("Budget.xlsx"));
        QCOMPARE(text(&tile, QStringLiteral("conflictFingerprint")), QStringLiteral("Empreinte abcdef012345"));
        auto* column = static_cast<QBoxLayout*>(tile.layout());
        // Positions are compared, not mere presence, because the detail lines are inserted into a
        // column that is already laid out.
        const int detected = column->indexOf(tile.findChild<QLabel*>(QStringLiteral("conflictDetected")));
        QCOMPARE(column->indexOf(tile.findChild<QLabel*>(QStringLiteral("conflictMetadata"))), detected + 1);
        QCOMPARE(column->indexOf(tile.findChild<QLabel*>(QStringLiteral("conflictFingerprint"))), detected + 2);

        // The first view again, without name, size or hash. findChild also finds hidden labels, so
        // the lines must be gone from the tile, not just hidden, and the name falls back to the
        // id.
        tile.setConflict(conflict);
        QVERIFY(!tile.findChild<QLabel*>(QStringLiteral("conflictMetadata")));
        QVERIFY(!tile.findChild<QLabel*>(QStringLiteral("conflictFingerprint")));
        QCOMPARE(text(&tile, QStringLiteral("conflictName")), QStringLiteral("i7"));
    }

    // The hashes cover the three lengths that matter: none gives no line, 8 characters are shown
    // whole, 64 are cut to the first 12. A kind without a label of its own comes back unchanged.
    void tileTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("fingerprint");
        QTest::newRow("both sides") << "update_update"
                                    << "Modifié des deux côtés"
                                    << ""
                                    << "";
        QTest::newRow("deleted there") << "update_delete"
                                       << "Modifié localement, supprimé sur le serveur"
                                       << "12345678"
                                       << "Empreinte 12345678";
        QTest::newRow("moved") << "move_move"
                               << "Déplacé des deux côtés" << QString(64, QLatin1Char('f')) << "Empreinte ffffffffffff";
        QTest::newRow("other") << "remote_fork"
                               << "remote_fork"
                               << ""
                               << "";
    }
    void tileTexts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QFETCH(QString, hash);
        QFETCH(QString, fingerprint);
        QCOMPARE(ConflictTile::kindLabel(kind), label);
        ConflictView view { .id = 1, .itemId = QStringLiteral("i"), .kind = kind, .sizeBytes = 1024 };
        view.contentHash = hash;
        // An absent line becomes an empty string here, which is how the table writes "no
        // fingerprint".
        QCOMPARE(ConflictTile::fingerprintLine(view).value_or(QString()), fingerprint);
    }

    void resolvingTheLastConflictShowsTheEmptyState()
    {
        f->addItem(QStringLiteral("i1"), QStringLiteral("a.txt"), QStringLiteral("root"), true);
        f->addOutboxEntry(QStringLiteral("i1"), QStringLiteral("failed"));
        f->addConflict(QStringLiteral("i1"), QStringLiteral("update_update"), 100);
        // The newer of two conflicts on one item, so its tile comes first and is the one resolved
        // with keepRemote.
        f->addConflict(QStringLiteral("i1"), QStringLiteral("update_delete"), 200);
        open();
        QVERIFY(showing(QStringLiteral("conflictsList")));
        tiles().first()->findChild<QAbstractButton*>(QStringLiteral("keepRemoteButton"))->click();
        // The resolution runs asynchronously; without this wait, first() below could still return
        // the tile already clicked.
        QVERIFY(waitUntil([&] { return tiles().size() == 1; }));
        QVERIFY(showing(QStringLiteral("conflictsList")));
        tiles().first()->findChild<QAbstractButton*>(QStringLiteral("keepLocalButton"))->click();
        QVERIFY(showing(QStringLiteral("conflictsEmpty")));
        // Keeping the remote version clears the dirty flag, so finding it set shows that the later
        // choice, keepLocal, marked the item again.
        QVERIFY(f->row(QStringLiteral("i1"))->localDirty);
    }

    void errorViewRetries()
    {
        open();
        QVERIFY(showing(QStringLiteral("conflictsEmpty")));
        auto* refresh = m_page->findChild<QAbstractButton*>(QStringLiteral("conflictsRefresh"));
        QCOMPARE(refresh->toolTip(), QStringLiteral("Rafraichir"));
        // Closed only after a first successful load, so the refresh is what fails and must replace
        // the empty view with the error view.
        runTask(f->database->close());
        refresh->click();
        QVERIFY(showing(QStringLiteral("conflictsError")));
        QVERIFY(!m_page->findChild<QLabel*>(QStringLiteral("conflictsErrorDetail"))->text().isEmpty());
        QVERIFY(m_page->findChild<QAbstractButton*>(QStringLiteral("conflictsRetry")));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included here, after the
// complete class.
KORVANE_TEST(ConflictsPageTest)
#include "conflicts_page_test.moc"
