#include "design_system/support/keyboard_focus.h"
#include "features/shell/presentation/root_scaffold.h"
#include "features/shell/presentation/shell_nav_row.h"
#include "shell_fixture.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane::test {

namespace {

bool holdsFocus(const QWidget* part)
{
    const QWidget* focused = QApplication::focusWidget();
    return part && focused && (part == focused || part->isAncestorOf(focused));
}

bool activate(RootScaffold& scaffold)
{
    scaffold.window()->activateWindow();
    return QTest::qWaitForWindowActive(scaffold.window());
}

} // namespace

class ShellFocusTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rail laid over a narrow window stays open whatever its entries do (its collapse
    // or a tap beside it closes it), clicked or pressed from the keyboard.
    void narrowRailStaysOpenOverThePageItOpens_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<bool>("closes");
        QTest::newRow("a branch, clicked") << "rail.offline" << false << false;
        QTest::newRow("a page, Return") << "rail.conflicts" << true << false;
        QTest::newRow("the same page") << "rail.refresh" << false << false;
    }
    void narrowRailStaysOpenOverThePageItOpens()
    {
        QFETCH(QString, entry);
        QFETCH(bool, keyboard);
        QFETCH(bool, closes);
        ShellFixture f;
        QVERIFY(f.start());
        f.page.selectDrive();
        RootScaffold& scaffold = f.show(900);
        QVERIFY(activate(scaffold));
        QVERIFY(f.page.files->waitForFolder(f.page.tree->rootId()));
        auto* handle = f.visibleChild<QAbstractButton>(QStringLiteral("context-rail-handle-narrow"));
        QVERIFY(handle);
        handle->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(handle, Qt::LeftButton);
        QWidget* overlay = f.visibleChild(QStringLiteral("context-rail-overlay"));
        QVERIFY(overlay);
        auto* row = overlay->findChild<QAbstractButton*>(entry);
        QVERIFY(row && row->isVisible());
        if (keyboard) {
            row->setFocus(Qt::TabFocusReason);
            QTest::keyClick(row, Qt::Key_Return);
        } else {
            QTest::mouseClick(row, Qt::LeftButton);
        }
        QCOMPARE(scaffold.isNarrowRailOpen(), !closes);
        QCOMPARE(f.visibleChild(QStringLiteral("context-rail-overlay")) != nullptr, !closes);
        if (closes) {
            QVERIFY(holdsFocus(scaffold.findChild<QStackedWidget*>(QStringLiteral("shellContent"))));
            QVERIFY(QApplication::focusWidget()->isVisible());
        }
    }

    // A page chosen on the sidebar with the pointer takes the keyboard wherever the frame's
    // own parts held it (the rail's handle of a narrow window, the rail, a sidebar row);
    // chosen from the keys, the focus stays on the row, for the arrows.
    void aPageChosenWithThePointerTakesTheKeys_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("pointer");
        QTest::newRow("narrow: the rail's handle") << 900 << "context-rail-handle-narrow" << true;
        QTest::newRow("wide: a rail entry") << 1300 << "rail.refresh" << true;
        QTest::newRow("a sidebar row") << 1300 << "sidebar.search" << true;
        QTest::newRow("a sidebar row, Return") << 1300 << "sidebar.search" << false;
    }
    void aPageChosenWithThePointerTakesTheKeys()
    {
        QFETCH(int, width);
        QFETCH(QString, holder);
        QFETCH(bool, pointer);
        ShellFixture f;
        QVERIFY(f.start());
        f.page.selectDrive();
        f.extraPages = { QStringLiteral("search"), QStringLiteral("trash") };
        RootScaffold& scaffold = f.show(width);
        QVERIFY(activate(scaffold));
        QVERIFY(f.page.files->waitForFolder(f.page.tree->rootId()));
        QWidget* held = f.visibleChild(holder);
        QVERIFY(held);
        held->setFocus(Qt::TabFocusReason);
        auto* trash = f.visibleChild<QAbstractButton>(QStringLiteral("sidebar.trash"));
        QVERIFY(trash);
        if (pointer) {
            QTest::mouseClick(trash, Qt::LeftButton);
        } else {
            trash->setFocus(Qt::TabFocusReason);
            QTest::keyClick(trash, Qt::Key_Return);
        }
        QCOMPARE(scaffold.selectedKey(), QStringLiteral("trash"));
        auto* content = scaffold.findChild<QStackedWidget*>(QStringLiteral("shellContent"));
        if (pointer)
            QVERIFY(holdsFocus(content->currentWidget()));
        else
            QCOMPARE(QApplication::focusWidget(), trash);
    }

    // The drawer's first entry holds the keys as it opens, untinted: only a row the keys
    // moved to is tinted, so the row under the pointer does not look like one of two.
    void theDrawerTintsOnlyTheRowTheKeysReach()
    {
        ShellFixture f;
        QVERIFY(f.start());
        f.page.selectDrive();
        RootScaffold& scaffold = f.show(1300);
        QVERIFY(activate(scaffold));
        scaffold.openDrawer();
        QWidget* drawer = f.visibleChild(QStringLiteral("appDrawer"));
        QVERIFY(drawer);
        QList<ShellNavRow*> rows;
        for (ShellNavRow* row : drawer->findChildren<ShellNavRow*>()) {
            if (row->isVisible())
                rows.append(row);
        }
        QVERIFY(rows.size() > 3);
        const auto tint = [](QWidget* row) { return row->grab().toImage().pixelColor(4, row->height() / 2); };
        QWidget* first = QApplication::focusWidget();
        QVERIFY(rows.contains(first));
        QWidget* plain = rows.at(rows.indexOf(first) + 2);
        QCOMPARE(tint(first), tint(plain));
        QTest::keyClick(first, Qt::Key_Tab);
        QWidget* reached = QApplication::focusWidget();
        QVERIFY(reached != first && drawer->isAncestorOf(reached));
        QVERIFY(tint(reached) != tint(plain));
    }

    // A page opened over another (the storage page over the settings) and left by its
    // way back gives the focus back to the control that opened it, or to the main view of
    // the page shown again when that control is gone; never to the sidebar, which the
    // window's chain holds next.
    void backGivesTheFocusToWhatOpenedThePage_data()
    {
        QTest::addColumn<bool>("openerGone");
        QTest::newRow("back action") << false;
        QTest::newRow("opener gone: the main view") << true;
    }
    void backGivesTheFocusToWhatOpenedThePage()
    {
        QFETCH(bool, openerGone);
        ShellFixture f;
        QVERIFY(f.start());
        f.page.selectDrive();
        f.customPages.insert(QStringLiteral("settings"), [](RootScaffold& frame) -> QWidget* {
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            auto* entry = new QPushButton(QStringLiteral("Espace utilisé"), page);
            entry->setObjectName(QStringLiteral("testStorageEntry"));
            QObject::connect(entry, &QPushButton::clicked, &frame, [&frame] { frame.openOnTop(QStringLiteral("/storage")); });
            column->addWidget(entry);
            auto* list = new QListView(page);
            list->setObjectName(QStringLiteral("testMainView"));
            markMainView(list);
            column->addWidget(list);
            return page;
        });
        f.customPages.insert(QStringLiteral("storage"), [](RootScaffold& frame) -> QWidget* {
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            auto* back = new QPushButton(QStringLiteral("Retour"), page);
            back->setObjectName(QStringLiteral("testStorageBack"));
            QObject::connect(back, &QPushButton::clicked, page, frame.backActionForPageBeingBuilt());
            column->addWidget(back);
            auto* field = new QLineEdit(page);
            field->setObjectName(QStringLiteral("testStorageField"));
            column->addWidget(field);
            return page;
        });
        RootScaffold& scaffold = f.show(1300);
        QVERIFY(activate(scaffold));
        scaffold.selectSidebarEntry(QStringLiteral("settings"));
        auto* entry = f.visibleChild<QPushButton>(QStringLiteral("testStorageEntry"));
        QVERIFY(entry);
        entry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entry, Qt::Key_Space);
        auto* field = f.visibleChild<QLineEdit>(QStringLiteral("testStorageField"));
        QVERIFY(field);
        field->setFocus(Qt::OtherFocusReason);
        if (openerGone)
            entry->setEnabled(false);
        f.visibleChild<QPushButton>(QStringLiteral("testStorageBack"))->click();
        QVERIFY(!f.visibleChild(QStringLiteral("testStorageField")));
        QWidget* expected = openerGone ? f.visibleChild(QStringLiteral("testMainView")) : entry;
        QCOMPARE(QApplication::focusWidget(), expected);
    }

    // Tab takes the sidebar, the page, then the rail, whenever the page and its parts were
    // made: a page made on its first visit, whose result comes once it is on screen, is
    // walked between the sidebar and the rail as the pages made at start are.
    void tabTakesThePageBetweenTheSidebarAndTheRail()
    {
        ShellFixture f;
        QVERIFY(f.start());
        f.page.selectDrive();
        QWidget* page = nullptr;
        f.customPages.insert(QStringLiteral("search"), [&page](RootScaffold&) -> QWidget* {
            page = new QWidget;
            auto* column = new QVBoxLayout(page);
            auto* header = new QToolButton(page);
            header->setObjectName(QStringLiteral("testHeader"));
            header->setFocusPolicy(Qt::StrongFocus);
            column->addWidget(header);
            return page;
        });
        RootScaffold& scaffold = f.show(1300);
        QVERIFY(activate(scaffold));
        scaffold.selectSidebarEntry(QStringLiteral("search"));
        QVERIFY(page);
        auto* result = new QPushButton(QStringLiteral("Résultat"), page);
        page->layout()->addWidget(result);
        result->show();
        auto* header = f.visibleChild(QStringLiteral("testHeader"));
        QVERIFY(header);

        header->setFocus(Qt::TabFocusReason);
        QTest::keyClick(header, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), result);
        QTest::keyClick(result, Qt::Key_Tab);
        QVERIFY(holdsFocus(f.visibleChild(QStringLiteral("context-rail-expanded"))));
        header->setFocus(Qt::TabFocusReason);
        QTest::keyClick(header, Qt::Key_Backtab);
        QVERIFY(holdsFocus(f.visibleChild(QStringLiteral("workspaceSidebar"))));
        // Shift+Tab on the rail's first stop comes back to the page's last.
        result->setFocus(Qt::TabFocusReason);
        QTest::keyClick(result, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), result);
    }

    // The drawer takes the keys while it lies over the page: its first entry has the
    // focus, Tab stays among its entries, and Escape closes it, the focus back where it
    // was before.
    void theDrawerKeepsTheKeysUntilEscape()
    {
        ShellFixture f;
        QVERIFY(f.start());
        f.page.selectDrive();
        RootScaffold& scaffold = f.show(1300);
        QVERIFY(activate(scaffold));
        QVERIFY(f.page.files->waitForFolder(f.page.tree->rootId()));
        QWidget* list = nullptr;
        QTRY_VERIFY((list = f.visibleChild(QStringLiteral("filesRows"))) != nullptr);
        list->setFocus(Qt::OtherFocusReason);
        scaffold.openDrawer();
        QWidget* drawer = f.visibleChild(QStringLiteral("appDrawer"));
        QVERIFY(drawer);
        QVERIFY(holdsFocus(drawer));
        for (int step = 0; step < 20; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(holdsFocus(drawer));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!drawer->isVisible());
        QCOMPARE(QApplication::focusWidget(), list);
    }
};

KORVANE_TEST(ShellFocusTest)

} // namespace korvane::test

#include "shell_focus_test.moc"
