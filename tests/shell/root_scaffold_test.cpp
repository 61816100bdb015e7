/*
 * Drives the application frame through its widgets with simulated clicks, keys and resizes, and
 * checks which surfaces, entries, pages, focus and messages result. Apart from the conflict badge
 * test, which builds a ContextRail alone, each test makes its own ShellFixture, calls start(),
 * sets service answers and pages, then show() at a chosen width and looks widgets up by object
 * name. No state passes from one test to the next. The free helpers read what is on screen as
 * plain strings and supply the coroutines handed to the fixture as callbacks. Many effects arrive
 * later through coroutines or posted events, so the checks wait or flush events before they look.
 */
#include "error_views/app_error_state_view.h"
#include "desktop/fake_tray_icon.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_surfaces.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "error_views/error_snackbar.h"
#include "features/files/application/files_browser_event.h"
#include "features/files/application/navigation_history_state.h"
#include "features/shell/presentation/app_drawer.h"
#include "features/shell/presentation/context_rail.h"
#include "features/shell/presentation/shell_commands.h"
#include "features/shell/presentation/shell_nav_row.h"
#include "features/shell/presentation/workspace_sidebar.h"
#include "shell_fixture.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// Lets the type be stored in a QVariant. The macro specialises a Qt template, so it has to stand
// at global scope, before the namespace opens.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace korvane::test {

namespace {

// Finds the toasts through the root's window, so any widget of that window gives the same answer.
// The messages keep the order of active(), which lets two snapshots be compared as whole lists.
QStringList toastTexts(const QWidget* root)
{
    QStringList texts;
    for (ToastView* toast : KorvaToast::of(root->window())->active())
        texts.append(toast->spec().message);
    return texts;
}

// Stands in for the sync pass and the rescan. The step name is taken by value, so the coroutine
// keeps its own copy, while the list is only pointed to and must outlive the task; a null list
// records nothing.
QCoro::Task<> recordSyncStep(QStringList* steps, QString step, bool fails)
{
    if (steps)
        steps->append(step);
    // The step is recorded before it fails, so a refused step still appears in the list. Thrown
    // inside a coroutine, the error reaches whoever awaits the task, not the caller that creates
    // it.
    if (fails)
        throw std::runtime_error("refused");
    co_return;
}

bool toastShows(const QWidget* root, const QString& text)
{
    return waitUntil([&] { return toastTexts(root).contains(text); });
}

QCoro::Task<std::optional<QString>> personalWorkspace()
{
    co_return QStringLiteral("PERSONAL");
}

// Takes the type by value so that the coroutine owns its copy. A test that changes its own string
// therefore changes the next answer, not one already given.
QCoro::Task<std::optional<QString>> workspaceOfType(QString type)
{
    co_return type;
}

// The texts of a surface's entries as they show, top to bottom or left to right; the
// user card's sign-out link and the drives are not entries.
QStringList shownEntries(const QWidget* surface)
{
    // Gathers every button first and sorts afterwards, because findChildren follows the object
    // tree, which need not match the order on screen.
    QList<const QAbstractButton*> buttons;
    for (const QAbstractButton* button : surface->findChildren<QAbstractButton*>()) {
        const bool entry = qobject_cast<const ShellNavRow*>(button) || qobject_cast<const QToolButton*>(button);
        // Visibility is asked relative to the surface, so an entry hidden within it is left out
        // whatever the state of the surface's own parents.
        if (entry && button->isVisibleTo(surface) && button->objectName() != QLatin1String("railSignOut")
            && !button->objectName().startsWith(QLatin1String("sidebarDrive.")))
            buttons.append(button);
    }
    // Compares y first and x second, so one rule serves columns and bars alike: an entry at y 10,
    // x 50 comes before one at y 40, x 0, and entries on the same line go left to right.
    std::sort(buttons.begin(), buttons.end(), [surface](const QAbstractButton* a, const QAbstractButton* b) {
        const QPoint pa = a->mapTo(surface, QPoint());
        const QPoint pb = b->mapTo(surface, QPoint());
        return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
    });
    QStringList texts;
    for (const QAbstractButton* button : std::as_const(buttons))
        texts.append(button->text());
    return texts;
}

// What the content area shows: an inline page's or a stand-in branch's label, or "files".
QString shownPage(const RootScaffold& scaffold)
{
    // Walks down through nested stacks to the page really on screen, since a branch stack may
    // itself be the current widget of the content area. An empty stack has a null current widget,
    // which ends the loop and gives an empty string.
    QWidget* shown = scaffold.findChild<QStackedWidget*>(QStringLiteral("shellContent"))->currentWidget();
    while (auto* stack = qobject_cast<QStackedWidget*>(shown))
        shown = stack->currentWidget();
    if (auto* label = qobject_cast<QLabel*>(shown))
        return label->text();
    // An empty string means neither a label nor the files browser was on screen, so a comparison
    // with an expected page name fails instead of matching by chance.
    return qobject_cast<FilesBrowserPage*>(shown) ? QStringLiteral("files") : QString();
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which runs once per row with
// a fresh fixture.
class RootScaffoldTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows sit on both sides of the two width limits: 719 and 720 for the bottom bar against
    // the sidebar, 1099 and 1100 for the handle against the inline rail. Moving a limit by one
    // pixel fails a row.
    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("bottomBar");
        QTest::addColumn<bool>("sidebar");
        QTest::addColumn<bool>("narrowHandle");
        QTest::addColumn<bool>("inlineRail");
        QTest::newRow("719: bottom bar") << 719 << true << false << false << false;
        QTest::newRow("720: sidebar, narrow") << 720 << false << true << true << false;
        QTest::newRow("1099: still narrow") << 1099 << false << true << true << false;
        QTest::newRow("1100: rail inline") << 1100 << false << true << false << true;
    }
    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, bottomBar);
        QFETCH(bool, sidebar);
        QFETCH(bool, narrowHandle);
        QFETCH(bool, inlineRail);
        ShellFixture f;
        QVERIFY(f.start());
        f.show(width);
        // Comparing the lookup with nullptr turns "is it shown" into the row's boolean, so each
        // row also checks the parts that must be absent.
        QCOMPARE(f.visibleChild(QStringLiteral("bottomNavigationBar")) != nullptr, bottomBar);
        QCOMPARE(f.visibleChild(QStringLiteral("workspaceSidebar")) != nullptr, sidebar);
        QCOMPARE(f.visibleChild(QStringLiteral("context-rail-handle-narrow")) != nullptr, narrowHandle);
        QCOMPARE(f.visibleChild(QStringLiteral("context-rail-expanded")) != nullptr, inlineRail);
        // The browser's page is the content in every layout.
        QVERIFY(f.visibleChild(QStringLiteral("filesBrowserPage")));
    }

    // The narrow layout's handle opens the rail over the content; a press beside it
    // closes it again, and an open document viewer hides both.
    void narrowRailOpensOverTheContent()
    {
        ShellFixture f;
        QVERIFY(f.start());
        // 900 lies between the limits of 720 and 1100, where the rail is reduced to its narrow
        // handle.
        f.show(900);
        QTest::mouseClick(
            f.visibleChild<QAbstractButton>(QStringLiteral("context-rail-handle-narrow")), Qt::LeftButton);
        QVERIFY(f.visibleChild(QStringLiteral("context-rail-overlay")));
        // The document is opened while the overlay is showing, so the checks cover hiding an open
        // rail and not only a closed one.
        f.rail->pushDocument();
        QVERIFY(!f.visibleChild(QStringLiteral("context-rail-overlay")));
        QVERIFY(!f.visibleChild(QStringLiteral("context-rail-handle-narrow")));
        // The document has to go before the catcher is looked up. Its being visible again shows
        // that the viewer only hid the open rail and did not close it.
        f.rail->popDocument();
        QWidget* catcher = f.visibleChild(QStringLiteral("context-rail-catcher"));
        QVERIFY(catcher);
        QTest::mouseClick(catcher, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!f.visibleChild(QStringLiteral("context-rail-overlay")));
        // The frame's own flag is checked as well as the widget: an overlay that was hidden but
        // still counted as open would pass the line above.
        QVERIFY(!f.scaffold()->isNarrowRailOpen());
    }

    void wideRailCollapsesToItsHandle()
    {
        ShellFixture f;
        QVERIFY(f.start());
        f.show(1300);
        QTest::mouseClick(f.visibleChild<QAbstractButton>(QStringLiteral("railCollapse")), Qt::LeftButton);
        QVERIFY(f.visibleChild(QStringLiteral("context-rail-handle")));
        QVERIFY(!f.visibleChild(QStringLiteral("context-rail-expanded")));
        // This handle is a container found by name, and the button to press is inside it; the
        // narrow layout's handle is itself the button.
        QTest::mouseClick(
            f.visibleChild(QStringLiteral("context-rail-handle"))->findChild<QAbstractButton*>(), Qt::LeftButton);
        QVERIFY(f.visibleChild(QStringLiteral("context-rail-expanded")));
    }

    // The sidebar's footer stays in view under the list while the window leaves the list
    // some room; on a shorter window it goes last in the scrolled list instead of being
    // cut, and every entry of it can be scrolled to within the window.
    void sidebarFooterStaysReachable_data()
    {
        // The last column tells where the footer must be: 900 and 700 pixels of height leave it
        // pinned under the list, 220 does not.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("1440x900") << 1440 << 900 << true;
        QTest::newRow("1000x700") << 1000 << 700 << true;
        QTest::newRow("1000x220") << 1000 << 220 << false;
    }
    void sidebarFooterStaysReachable()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, pinned);
        ShellFixture f;
        // Adds the help page, so the footer has two entries to check, settings and help.
        f.extraPages = { QStringLiteral("help") };
        QVERIFY(f.start());
        f.show(width, height);
        // A resize posts layout requests that would otherwise wait for the event loop. Delivering
        // them here makes the geometry read below the settled one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Guards the rest of the test: if a minimum size kept the window larger than asked, the
        // footer would be judged at another height than the row names.
        QCOMPARE(f.router->view()->size(), QSize(width, height));
        auto* sidebar = f.visibleChild<WorkspaceSidebar>(QStringLiteral("workspaceSidebar"));
        QVERIFY(sidebar);
        QCOMPARE(sidebar->footerPinned(), pinned);
        auto* scroll = sidebar->findChild<QScrollArea*>(QStringLiteral("sidebarScroll"));
        for (const QString& key : { QStringLiteral("settings"), QStringLiteral("help") }) {
            ShellNavRow* row = sidebar->entryRow(key);
            QVERIFY2(row && row->isVisible(), qPrintable(key));
            // A pinned footer lies outside the scroll area and an unpinned one inside it, hence
            // the negation.
            QCOMPARE(scroll->isAncestorOf(row), !pinned);
            // An unpinned row may start below the visible part. With zero margins the scroll goes
            // just far enough to show it, and the positions must be read after this step.
            if (!pinned)
                scroll->ensureWidgetVisible(row, 0, 0);
            const QRect shown(row->mapTo(sidebar, QPoint(0, 0)), row->size());
            QVERIFY2(sidebar->rect().contains(shown), qPrintable(key));
            if (!pinned) {
                // The sidebar's rectangle is not enough for a scrolled row, since the viewport can
                // clip it while it still lies within the sidebar. So the row is measured against
                // the viewport too.
                const QRect inView(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
                QVERIFY2(scroll->viewport()->rect().contains(inView), qPrintable(key));
            }
        }
        // Back to a tall window, the footer is pinned again.
        if (!pinned) {
            // Only the height changes, so the layout stays the same and the sidebar pointer found
            // earlier is still the one on screen.
            f.router->view()->resize(width, 900);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QVERIFY(sidebar->footerPinned());
            QVERIFY(!scroll->isAncestorOf(sidebar->entryRow(QStringLiteral("help"))));
        }
    }

    // The sidebar's header shows the brand's logo, the picture the sign-in page shows,
    // at 40 pixels on the sidebar's surface.
    void sidebarHeaderShowsTheLogo()
    {
        ShellFixture f;
        QVERIFY(f.start());
        f.show(1440, 900);
        auto* sidebar = f.visibleChild<WorkspaceSidebar>(QStringLiteral("workspaceSidebar"));
        QVERIFY(sidebar);
        auto* mark = sidebar->findChild<QLabel*>(QStringLiteral("sidebarLogo"));
        QVERIFY(mark && mark->isVisible());
        QCOMPARE(mark->size(), QSize(40, 40));
        // Grabs the sidebar, not the label, so the background behind the logo is part of the
        // picture. On a screen with a higher pixel ratio the grab is larger than 40 by 40, so it
        // is scaled back before the comparison.
        const QImage shown = sidebar->grab(QRect(mark->mapTo(sidebar, QPoint(0, 0)), mark->size()))
                                 .toImage()
                                 .scaled(40, 40)
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage logo(QStringLiteral(":/assets/logo/korvane.png"));
        QVERIFY(!logo.isNull());
        QImage expected(40, 40, QImage::Format_RGB32);
        // The reference starts from the sidebar's surface colour, so any transparent part of the
        // logo blends with the same background as on screen.
        expected.fill(DriveSurfaces::raised(AppTheme::of(sidebar).colors()));
        {
            // The inner scope destroys the painter, which ends the painting before the image's
            // pixels are read.
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRect(0, 0, 40, 40), logo);
        }
        // Adds the absolute differences of red, green and blue over all pixels, so errors of
        // opposite sign cannot cancel out.
        qint64 difference = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const QColor a = shown.pixelColor(x, y);
                const QColor b = expected.pixelColor(x, y);
                difference += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
            }
        }
        // A few steps of smoothing apart, on average, per channel.
        QVERIFY2(difference < 40 * 40 * 3 * 8, qPrintable(QString::number(difference / (40 * 40 * 3))));
    }

    // A category replaces any earlier choice; any other entry clears it.
    void sidebarCategoriesDriveTheTypeFilter()
    {
        ShellFixture f;
        QVERIFY(f.start());
        f.show(1300);
        auto* sidebar = f.visibleChild<WorkspaceSidebar>(QStringLiteral("workspaceSidebar"));
        // Starts with two other types chosen, so replacing can be told from adding: after the
        // click the set must be photos alone, not three types.
        f.page.typeFilter.setValue({ FileTypeFilter::documents, FileTypeFilter::audio });
        QTest::mouseClick(sidebar->entryRow(QStringLiteral("cat.photos")), Qt::LeftButton);
        QCOMPARE(f.page.typeFilter.value(), QSet<FileTypeFilter> { FileTypeFilter::photos });
        QVERIFY(sidebar->entryRow(QStringLiteral("cat.photos"))->isSelected());
        // Home is an entry without a type of its own, so choosing it must leave the filter empty,
        // not at photos.
        QTest::mouseClick(sidebar->entryRow(QStringLiteral("home")), Qt::LeftButton);
        QVERIFY(f.page.typeFilter.value().isEmpty());
        // Screens this application does not have are not offered.
        QVERIFY(!sidebar->entryRow(QStringLiteral("trash")));
        QVERIFY(!sidebar->entryRow(QStringLiteral("search")));
    }

    // A branch chosen in the bottom bar is what the sidebar highlights once the window
    // widens; an inline page chosen meanwhile (as the sidebar's tap would, though the
    // narrow window shows none) comes back with its own highlight.
    void bottomBarChoiceShowsInTheSidebar_data()
    {
        // An empty inlineKey means no inline page is chosen. The label is what the content area
        // must show after widening, and the list holds the keys of all highlighted entries.
        QTest::addColumn<QString>("inlineKey");
        QTest::addColumn<QString>("shownLabel");
        QTest::addColumn<QStringList>("highlighted");
        // The pinned branch has no sidebar entry: "Accueil" no longer stays highlighted.
        QTest::newRow("branch") << QString() << QStringLiteral("Épinglés") << QStringList();
        QTest::newRow("inline page kept")
            << QStringLiteral("settings") << QStringLiteral("Réglages") << QStringList { QStringLiteral("settings") };
    }
    void bottomBarChoiceShowsInTheSidebar()
    {
        QFETCH(QString, inlineKey);
        QFETCH(QString, shownLabel);
        QFETCH(QStringList, highlighted);
        ShellFixture f;
        QVERIFY(f.start());
        // 700 is under the 720 limit, so the frame starts with the bottom bar and without a
        // sidebar.
        RootScaffold& scaffold = f.show(700);
        // The inline page is chosen before the branch is tapped. In that row the later tap must
        // not take its place, which is why "Réglages" is still expected after widening.
        if (!inlineKey.isEmpty())
            scaffold.selectSidebarEntry(inlineKey);
        auto* pinned = f.visibleChild<QAbstractButton>(QStringLiteral("bottomNav:/pinned"));
        QVERIFY(pinned);
        QTest::mouseClick(pinned, Qt::LeftButton);
        QVERIFY(pinned->isChecked());
        // Crosses into the wide layout. The sidebar is looked up only after this, as the narrow
        // layout shows none.
        f.router->view()->resize(1300, 760);
        QVERIFY(!scaffold.isMobileLayout());
        auto* sidebar = f.visibleChild<WorkspaceSidebar>(QStringLiteral("workspaceSidebar"));
        QVERIFY(sidebar);
        // The content area shows an inline page, or the branches' stack.
        QWidget* shown = scaffold.findChild<QStackedWidget*>(QStringLiteral("shellContent"))->currentWidget();
        while (auto* stack = qobject_cast<QStackedWidget*>(shown))
            shown = stack->currentWidget();
        auto* label = qobject_cast<QLabel*>(shown);
        // The files browser is not a label, so this also fails if the tap left the files branch on
        // screen.
        QVERIFY(label);
        QCOMPARE(label->text(), shownLabel);
        QStringList selected;
        const QString entryPrefix = QStringLiteral("sidebar.");
        // Collects all selected rows instead of asking for one, so a second highlight left behind
        // is caught. "sidebar.settings" gives "settings", while drive rows, named "sidebarDrive.",
        // do not match the prefix because of its dot.
        for (const ShellNavRow* row : sidebar->findChildren<ShellNavRow*>()) {
            if (row->isSelected() && row->objectName().startsWith(entryPrefix))
                selected.append(row->objectName().mid(entryPrefix.size()));
        }
        QCOMPARE(selected, highlighted);
    }

    // Every surface draws its entries from the one set of commands, in its own order and
    // words; an entry whose page or service the frame lacks is on none of them.
    void surfacesOfferTheirEntries_data()
    {
        // The lists are compared whole, so a missing entry, an extra one or a changed order all
        // fail. The two rail rows differ by one entry, "Synchroniser maintenant", between
        // "Actualiser" and "Conflits".
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("surface");
        QTest::addColumn<bool>("withSync");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("rail") << 1300 << "contextRail" << false
                              << QStringList { "Nouveau dossier", "Document texte", "Feuille de calcul", "Présentation",
                                     "Actualiser", "Conflits", "Fichiers hors-ligne" };
        QTest::newRow("rail with sync") << 1300 << "contextRail" << true
                                        << QStringList { "Nouveau dossier", "Document texte", "Feuille de calcul",
                                               "Présentation", "Actualiser", "Synchroniser maintenant", "Conflits",
                                               "Fichiers hors-ligne" };
        QTest::newRow("sidebar") << 1300 << "workspaceSidebar" << false
                                 << QStringList { "Accueil", "Photos", "Vidéos", "Documents", "Audio", "Réglages" };
        QTest::newRow("drawer") << 1300 << "appDrawer" << false
                                << QStringList { "Disponibles hors ligne", "Conflits", "Réglages", "Espace utilise",
                                       "Aide" };
        QTest::newRow("bottom bar") << 700 << "bottomNavigationBar" << false << QStringList { "Favoris", "Fichiers" };
    }
    void surfacesOfferTheirEntries()
    {
        QFETCH(int, width);
        QFETCH(QString, surface);
        QFETCH(bool, withSync);
        QFETCH(QStringList, entries);
        ShellFixture f;
        QVERIFY(f.start());
        // The sync entry depends on this callback being there when the frame is built. It is not
        // run here, so it records nothing and does not fail.
        if (withSync)
            f.rescanAll = [] { return recordSyncStep(nullptr, QString(), false); };
        f.openOnlineHelp = [] { return true; };
        RootScaffold& scaffold = f.show(width);
        // Opened for every row, not just the drawer's own, so the other surfaces must list the
        // same entries with the drawer open.
        scaffold.openDrawer();
        QWidget* shown = f.visibleChild(surface);
        QVERIFY(shown);
        QCOMPARE(shownEntries(shown), entries);
        // Without the rescan callback the lookup gives null, so the emphasis is checked only where
        // the entry exists.
        ShellNavRow* syncNow = scaffold.findChild<ShellNavRow*>(QStringLiteral("rail.syncNow"));
        if (syncNow)
            QVERIFY(syncNow->isEmphasised());
    }

    // The rail's create entries and Ctrl+N are offered in every folder, a reader's too:
    // the service refuses what it must.
    void createActionsAreOfferedInEveryFolder()
    {
        ShellFixture f;
        QVERIFY(f.start());
        // The ":id" pattern answers for any item of the drive with read permission only. It is
        // registered before the drive is selected, so the folder is already a reader's when it
        // loads.
        f.page.files->service.on("GET", QStringLiteral("/api/v1/drives/d1/items/:id/shares/resolved"),
            FakeResponse::data(QJsonObject { { "effectivePermission", "READ" } }));
        f.page.selectDrive();
        RootScaffold& scaffold = f.show(1300);
        QVERIFY(f.page.files->waitForFolder(f.page.tree->rootId()));
        // Gives the answer about permissions time to arrive. Checked at once, the entries could be
        // seen before a late answer had any chance to remove them.
        QTest::qWait(50);
        QWidget* rail = f.visibleChild(QStringLiteral("contextRail"));
        QVERIFY(rail);
        for (const QString& entry : QStringList { "Nouveau dossier", "Document texte", "Feuille de calcul", "Présentation" })
            QVERIFY2(shownEntries(rail).contains(entry), qPrintable(entry));
        // Key events and focus depend on the window being active, so the test waits for that
        // before it moves the focus to the rows.
        scaffold.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(scaffold.window()));
        auto* rows = scaffold.findChild<QListView*>(QStringLiteral("filesRows"));
        rows->setFocus();
        QTest::keyClick(rows, Qt::Key_N, Qt::ControlModifier);
        AppTextField* name = nullptr;
        // The dialog comes up some time after the key press, so the field is looked up again on
        // each try and must also be visible.
        QVERIFY(waitUntil([&] {
            name = scaffold.window()->findChild<AppTextField*>(QStringLiteral("textInputField"));
            return name && name->isVisible();
        }));
        // Dismisses the dialog without a name; the test is about the offer, not about creating a
        // folder.
        QTest::keyClick(name->lineEdit(), Qt::Key_Escape);
    }

    // Ctrl+N in the file browser asks for a new folder's name, as the rail's entry does;
    // with the focus elsewhere in the frame (the sidebar) the key is not the browser's.
    void newFolderShortcutAsksForAName()
    {
        ShellFixture f;
        QVERIFY(f.start());
        f.page.selectDrive();
        RootScaffold& scaffold = f.show(1300);
        QVERIFY(f.page.files->waitForFolder(f.page.tree->rootId()));
        scaffold.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(scaffold.window()));
        auto* sidebar = f.visibleChild<WorkspaceSidebar>(QStringLiteral("workspaceSidebar"));
        QVERIFY(sidebar);
        // The case with no dialog has to come first: once the browser has opened its dialog, the
        // same lookup would find that field.
        ShellNavRow* home = sidebar->entryRow(QStringLiteral("home"));
        QVERIFY(home);
        home->setFocus(Qt::TabFocusReason);
        QTest::keyClick(home, Qt::Key_N, Qt::ControlModifier);
        // Lets anything queued by the key press run, so that a dialog opened late is not missed by
        // the check below.
        QCoreApplication::processEvents();
        QVERIFY(!scaffold.window()->findChild<AppTextField*>(QStringLiteral("textInputField")));
        auto* rows = scaffold.findChild<QListView*>(QStringLiteral("filesRows"));
        QVERIFY(rows);
        rows->setFocus();
        QTest::keyClick(rows, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(waitUntil(
            [&] { return scaffold.window()->findChild<AppTextField*>(QStringLiteral("textInputField")) != nullptr; }));
    }

    // "Groupes" is not offered to a personal workspace, and stays away when the layout
    // builds its sidebar again; the page still opens by its key.
    void groupsEntryFollowsTheWorkspaceType()
    {
        ShellFixture f;
        QVERIFY(f.start());
        f.extraPages = QStringList { QStringLiteral("groups") };
        // The type comes from a coroutine, so the test first expects the row to exist and then
        // waits for it to be hidden.
        f.workspaceType = [] { return personalWorkspace(); };
        RootScaffold& scaffold = f.show(1300);
        // Looks the sidebar up on every call, because the layout change below makes a new one and
        // a stored row would belong to the old one.
        const auto groupsRow = [&f]() -> ShellNavRow* {
            auto* sidebar = f.visibleChild<WorkspaceSidebar>(QStringLiteral("workspaceSidebar"));
            return sidebar ? sidebar->entryRow(QStringLiteral("groups")) : nullptr;
        };
        // A personal workspace hides the row but does not remove it, so its existence and its
        // visibility are checked separately.
        QVERIFY(groupsRow());
        QVERIFY(waitUntil([&] { return !groupsRow()->isVisible(); }));
        // 700 is under the 720 limit and drops the sidebar; 1300 builds it again.
        f.router->view()->resize(700, 760);
        f.router->view()->resize(1300, 760);
        QVERIFY(groupsRow());
        // Checked without waiting: a rebuilt sidebar must start from the workspace type already
        // known, with no moment in which the entry shows.
        QVERIFY(!groupsRow()->isVisible());
        scaffold.selectSidebarEntry(QStringLiteral("groups"));
        QCOMPARE(scaffold.selectedKey(), QStringLiteral("groups"));
        auto* content = scaffold.findChild<QStackedWidget*>(QStringLiteral("shellContent"));
        auto* page = qobject_cast<QLabel*>(content->currentWidget());
        QVERIFY(page && page->text() == QLatin1String("groups"));
    }

    // The entry follows the workspace of the token, read again as drives load: a
    // personal token hides it, whatever organizations the user's drives belong to.
    void groupsEntryFollowsTheWorkspaceOfTheToken()
    {
        ShellFixture f;
        QVERIFY(f.start());
        f.extraPages = QStringList { QStringLiteral("groups") };
        QString type = QStringLiteral("PERSONAL");
        // Captures the string by reference, so each question reads its current value and the test
        // can switch workspace by assigning to it.
        f.workspaceType = [&type] { return workspaceOfType(type); };
        f.page.drives.service.on("GET", QStringLiteral("/api/v1/drives"), FakeResponse::data(QJsonArray {}));
        f.show(1300);
        const auto groupsRow = [&f]() -> ShellNavRow* {
            auto* sidebar = f.visibleChild<WorkspaceSidebar>(QStringLiteral("workspaceSidebar"));
            return sidebar ? sidebar->entryRow(QStringLiteral("groups")) : nullptr;
        };
        // Checks for null as well as visibility, since the sidebar or the row may not be there on
        // the first tries.
        QVERIFY(waitUntil([&] { return groupsRow() && !groupsRow()->isVisible(); }));
        type = QStringLiteral("ORGANIZATION");
        // Assigning the type changes nothing by itself; loading the drives again is what makes the
        // frame ask for it.
        f.page.selectDrive();
        QVERIFY(waitUntil([&] { return groupsRow()->isVisible(); }));
        type = QStringLiteral("PERSONAL");
        f.page.selectDrive();
        // The row is still visible from the previous step, so the new answer needs time to arrive
        // before the check.
        QTest::qWait(50);
        QVERIFY(!groupsRow()->isVisible());

        // A member of an organization on the personal workspace has no entry either.
        ShellFixture member;
        QVERIFY(member.start());
        member.extraPages = QStringList { QStringLiteral("groups") };
        member.workspaceType = [] { return personalWorkspace(); };
        // One personal drive and one of an organization: the second would bring the entry back if
        // the frame judged by the drives and not by the workspace type.
        member.page.drives.service.on("GET", QStringLiteral("/api/v1/drives"),
            FakeResponse::data(QJsonArray { QJsonObject { { "id", "d-me" }, { "type", "PERSONAL" } },
                QJsonObject { { "id", "d-acme" }, { "name", "Acme" }, { "type", "ORGANIZATION" } } }));
        member.show(1300);
        auto* sidebar = member.visibleChild<WorkspaceSidebar>(QStringLiteral("workspaceSidebar"));
        QVERIFY(sidebar);
        // The organization's row proves that the drive list has arrived. Before that, a hidden
        // entry would say nothing about the effect of the drives.
        QVERIFY(waitUntil([&] { return sidebar->driveRow(QStringLiteral("d-acme")) != nullptr; }));
        // Leaves time for a late update that would wrongly show the entry.
        QTest::qWait(50);
        QVERIFY(!sidebar->entryRow(QStringLiteral("groups"))->isVisible());
    }

    // The card's role line says whether the account administers the tenant, whatever
    // role it holds in the organization whose drive is on screen.
    void railCardRole_data()
    {
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tenant administrator") << QStringList { "TENANT_ADMIN" } << "Administrateur";
        QTest::newRow("super administrator") << QStringList { "SUPER_ADMIN" } << "Administrateur";
        // Owning an organization is not a tenant role, so the card still says "Membre", the same
        // as for an account with no role.
        QTest::newRow("organization owner, no tenant role") << QStringList { "OWNER", "USER" } << "Membre";
        QTest::newRow("no role") << QStringList {} << "Membre";
    }

    void railCardRole()
    {
        QFETCH(QStringList, roles);
        ShellFixture f;
        QVERIFY(f.start());
        f.page.sessionRepository.user.roles = roles;
        // The roles are changed before the session is bootstrapped, and the frame is shown after
        // it, so the card is filled from the changed user.
        runTask(f.page.session->bootstrap());
        f.show(1300);
        auto* role = f.visibleChild<QLabel>(QStringLiteral("railUserRole"));
        QVERIFY(role);
        // QTEST fetches the expected value from the "shown" column itself, so that column has no
        // QFETCH above.
        QTEST(role->text(), "shown");
    }

    void conflictBadgeFollowsTheCount_data()
    {
        // The rows at 99 and 100 mark the limit: 99 is written as it is, and from 100 on the badge
        // reads "99+". Zero expects an empty text, meaning no badge.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("badge");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << "1";
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
        QTest::newRow("250") << 250 << "99+";
    }
    void conflictBadgeFollowsTheCount()
    {
        QFETCH(int, count);
        QFETCH(QString, badge);
        // The count and the commands are declared before the rail, so they are destroyed after it;
        // the rail is given a pointer to the count.
        SettableConflictCount conflicts;
        ShellCommands commands;
        // Registers one command, placed in the rail's tools section, so the rail has an entry to
        // carry the badge.
        commands.add({ .id = ShellCommandId::conflicts,
            .text = QStringLiteral("Conflits"),
            .glyph = AppIconGlyph::WarningAmber,
            .placements = { { .section = ShellSection::RailTools } } });
        ContextRail rail(ContextRail::Dependencies { .conflicts = &conflicts }, commands.actions(ShellSurface::Rail));
        // The count changes after the rail is built, so the badge has to follow the change and not
        // just the value read at construction.
        conflicts.set(count);
        ShellNavRow* entry = rail.entry(ShellCommandId::conflicts);
        // An absent badge becomes an empty string, so the row for zero can be compared like the
        // others.
        QCOMPARE(entry->badge().value_or(QString()), badge);
        QCOMPARE(entry->isAlert(), count > 0);
    }

    // "Nouveau dossier" from the rail: the name dialog, then the folder on the service;
    // a name already taken there is reported, and nothing is listed.
    void newFolderFromTheRailCreatesItOrSaysWhyNot()
    {
        ShellFixture f;
        QVERIFY(f.start());
        const QString children = f.page.tree->childrenPath(f.page.tree->rootId());
        // Plays the service: "Documents" is answered with a 409 conflict and leaves the tree as it
        // is, while any other name is added to the fake tree and answered with 201. A listing read
        // afterwards then contains the new folder.
        f.page.files->service.on("POST", children, [&f](const RecordedRequest& request) {
            const QString name = request.jsonObject().value(QStringLiteral("name")).toString();
            if (name == QLatin1String("Documents"))
                return FakeResponse::error(
                    409, QStringLiteral("Un élément porte déjà ce nom"), QStringLiteral("NAME_CONFLICT"));
            const QString id = f.page.tree->addFolder(f.page.tree->rootId(), name);
            return FakeResponse::json(201, f.page.tree->item(id));
        });
        f.page.selectDrive();
        RootScaffold& scaffold = f.show(1300);
        QVERIFY(f.page.files->waitForFolder(f.page.tree->rootId()));

        // Returns a bool instead of verifying inside, because QVERIFY returns without a value,
        // which a lambda returning bool cannot do. The caller verifies the result.
        const auto createFolder = [&](const QString& name) {
            ContextRail* rail = f.visibleChild<ContextRail>(QStringLiteral("contextRail"));
            QTest::mouseClick(rail->entry(ShellCommandId::newFolder), Qt::LeftButton);
            AppTextField* field = nullptr;
            if (!waitUntil([&] {
                    // The assignment is intended: the found field is kept for the typing below,
                    // and a null pointer means try again.
                    return (field = scaffold.window()->findChild<AppTextField*>(QStringLiteral("textInputField")));
                }))
                return false;
            QTest::keyClicks(field->lineEdit(), name);
            QTest::keyClick(field->lineEdit(), Qt::Key_Return);
            return true;
        };

        QList<FailureKind> refused;
        // The scaffold is the context object, so the connection ends with it. Failures are
        // collected in a list, which lets the test require exactly one.
        QObject::connect(f.page.files->bloc.get(), &FilesBrowserBloc::actionErrors, &scaffold,
            [&refused](const Failure& failure) { refused.append(failure.kind()); });
        QVERIFY(createFolder(QStringLiteral("Documents")));
        QVERIFY(waitUntil([&] { return refused.size() == 1; }));
        QCOMPARE(refused.first(), FailureKind::Conflict);
        QVERIFY(waitUntil([&] { return scaffold.window()->findChild<ErrorSnackbar*>() != nullptr; }));
        // The refused attempt must not leave an action pending in the browser, and this is checked
        // before the second attempt starts.
        QVERIFY(!f.page.files->loaded()->actionPending);

        QVERIFY(createFolder(QStringLiteral("Projets 2026")));
        // The list and its model are looked up on every try, as either may not be there yet or may
        // have been replaced. The folder counts as created only when a row shows its name.
        QVERIFY(waitUntil([&] {
            const auto* rows = f.router->view()->findChild<QListView*>(QStringLiteral("filesRows"));
            const QAbstractItemModel* model = rows ? rows->model() : nullptr;
            for (int row = 0; model && row < model->rowCount(); ++row) {
                if (model->index(row, 0).data().toString() == QLatin1String("Projets 2026"))
                    return true;
            }
            return false;
        }));
    }

    // A folder action waits for the browser to have a folder open: one that opens within
    // the wait (the user retried an error screen meanwhile) goes on; one that does not
    // ends there, without a dialog or a message.
    void folderActionsWaitForTheBrowser_data()
    {
        QTest::addColumn<bool>("serviceFails");
        QTest::addColumn<bool>("retried");
        QTest::newRow("error screen retried within the wait") << true << true;
        QTest::newRow("error screen until the wait ends") << true << false;
        // Here the service works but no drive is selected, so the browser has no folder to open at
        // all.
        QTest::newRow("no folder in time") << false << false;
    }
    void folderActionsWaitForTheBrowser()
    {
        QFETCH(bool, serviceFails);
        QFETCH(bool, retried);
        ShellFixture f;
        QVERIFY(f.start());
        // With a retry the wait is long, 5000 ms, so it cannot run out during the steps below.
        // Otherwise it is 300 ms, short enough for the test to outlast.
        f.readyTimeout = std::chrono::milliseconds(retried ? 5000 : 300);
        if (serviceFails) {
            // The failing route must be in place before the drive is selected, because selecting
            // it loads the root folder.
            f.page.files->service.on("GET", f.page.tree->rootPath(),
                FakeResponse::error(503, QStringLiteral("Service indisponible"), QStringLiteral("UNAVAILABLE")));
            f.page.selectDrive();
        }
        RootScaffold& scaffold = f.show(1300);
        // The action must start from the error screen, so the test waits until the browser has
        // reached that state.
        if (serviceFails)
            QVERIFY(waitUntil([&] { return f.page.files->bloc->is<FilesBrowserError>(); }));
        // Taken just before the action, so a toast raised by the failed load is not counted
        // against it.
        const QStringList toastsBefore = toastTexts(&scaffold);
        scaffold.newFolder();
        const auto dialogShown = [&] {
            return scaffold.window()->findChild<AppTextField*>(QStringLiteral("textInputField")) != nullptr;
        };
        if (retried) {
            // 100 ms is well inside the 5000 ms wait: the action is still pending, and no dialog
            // may open before a folder does.
            QTest::qWait(100);
            QVERIFY(!dialogShown());
            // Routes are tried newest first: the tree answers again.
            f.page.tree->serve(f.page.files->service);
            auto* error = f.visibleChild<AppErrorStateView>(QStringLiteral("browserError"));
            QVERIFY(error);
            // Emits the error view's own signal in place of a click on its button. The folder then
            // opens, and the action already waiting goes on without a second call to newFolder().
            Q_EMIT error->retryRequested();
            QVERIFY(waitUntil(dialogShown));
        } else {
            // Twice the 300 ms limit, so the wait has ended by the time the dialog's absence is
            // checked.
            QTest::qWait(600);
            QVERIFY(!dialogShown());
        }
        // In all rows the action adds no toast of its own, even when it gives up.
        QCOMPARE(toastTexts(&scaffold), toastsBefore);
    }

    // "Synchroniser maintenant" asks the sync status for a pass, then rescans the
    // mirror; only the rescan decides what the notification says.
    void syncNowRunsAPassThenTheRescan_data()
    {
        // The second row shares its notice with the first: a failed pass does not change the
        // message. Only the failed rescan gives the other text.
        QTest::addColumn<bool>("passFails");
        QTest::addColumn<bool>("rescanFails");
        QTest::addColumn<QString>("notice");
        QTest::newRow("both run") << false << false << QStringLiteral("Synchronisation lancee.");
        QTest::newRow("pass fails") << true << false << QStringLiteral("Synchronisation lancee.");
        QTest::newRow("rescan fails") << false << true << QStringLiteral("Impossible de lancer la synchronisation.");
    }

    void syncNowRunsAPassThenTheRescan()
    {
        QFETCH(bool, passFails);
        QFETCH(bool, rescanFails);
        QFETCH(QString, notice);
        ShellFixture f;
        QVERIFY(f.start());
        QStringList steps;
        // The sink gets a pointer to this list and writes what it is asked to show. The list is
        // declared before the sinks and the notifier, so it outlives them.
        QList<QStringList> shown;
        std::vector<std::unique_ptr<NotificationSink>> sinks;
        sinks.push_back(std::make_unique<FakeNotificationSink>(true, &shown));
        // The notifier takes over the sinks, and it is initialised before the fixture is given its
        // address.
        SystemNotifier notifier(std::move(sinks));
        notifier.init();
        f.notifier = &notifier;
        f.syncPass = [&steps, passFails] { return recordSyncStep(&steps, QStringLiteral("pass"), passFails); };
        f.rescanAll = [&steps, rescanFails] { return recordSyncStep(&steps, QStringLiteral("rescan"), rescanFails); };
        f.page.selectDrive();
        f.show(1300);

        ContextRail* rail = f.visibleChild<ContextRail>(QStringLiteral("contextRail"));
        QVERIFY(rail && rail->entry(ShellCommandId::syncNow));
        QTest::mouseClick(rail->entry(ShellCommandId::syncNow), Qt::LeftButton);
        // The notification is the last visible effect of the action, so waiting for it leaves both
        // steps recorded for the next check.
        QVERIFY(waitUntil([&] { return !shown.isEmpty(); }));
        // The same list is expected in every row. It holds "rescan" after a failed pass too, so
        // the error of the first step must not stop the second.
        QCOMPARE(steps, (QStringList { QStringLiteral("pass"), QStringLiteral("rescan") }));
        // Requires exactly one notification. The extra parentheses keep the macro from splitting
        // the braced list at its commas.
        QCOMPARE(shown, (QList<QStringList> { { QStringLiteral("Korvane"), QStringLiteral("Korvane"), notice } }));
    }

    // The drawer offers the entries whose screen exists: branch roots switch branch,
    // the other pages open over the current content until their back action.
    void drawerEntriesLeadWhereTheySay_data()
    {
        // A row fills either the branch or the page on top. With both empty, the drawer must not
        // have the entry at all.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("pageOnTop");
        QTest::newRow("offline files") << QStringLiteral("Disponibles hors ligne") << QStringLiteral("/pinned")
                                       << QString();
        QTest::newRow("conflicts") << QStringLiteral("Conflits") << QString() << QStringLiteral("Conflits");
        QTest::newRow("settings") << QStringLiteral("Réglages") << QString() << QStringLiteral("Réglages");
        QTest::newRow("space used") << QStringLiteral("Espace utilise") << QString() << QStringLiteral("Réglages");
        // No browser to show the online help: the settings and their help centre instead.
        QTest::newRow("help without a browser") << QStringLiteral("Aide") << QString() << QStringLiteral("Réglages");
        QTest::newRow("no recent branch") << QStringLiteral("Recents") << QString() << QString();
        QTest::newRow("no trash screen") << QStringLiteral("Corbeille") << QString() << QString();
    }

    void drawerEntriesLeadWhereTheySay()
    {
        QFETCH(QString, label);
        QFETCH(QString, branch);
        QFETCH(QString, pageOnTop);
        ShellFixture f;
        QVERIFY(f.start());
        f.page.selectDrive();
        // Answers that the online help could not be opened, which sends "Aide" to the settings
        // page.
        f.openOnlineHelp = [] { return false; };
        RootScaffold& scaffold = f.show(1300);
        QVERIFY(f.page.files->waitForFolder(f.page.tree->rootId()));
        // An inline page is showing when the drawer is used.
        scaffold.selectSidebarEntry(QStringLiteral("settings"));
        auto* content = scaffold.findChild<QStackedWidget*>(QStringLiteral("shellContent"));
        // Keeps the inline page's widget itself, so the end of the test can tell the same page
        // from a rebuilt one with the same text.
        QWidget* before = content->currentWidget();
        scaffold.openDrawer();
        auto* drawer = scaffold.findChild<AppDrawer*>(QStringLiteral("appDrawer"));
        ShellNavRow* entry = drawer->entry(label);
        // These rows end here: a lookup by label gives null for an entry the drawer does not
        // offer.
        if (branch.isEmpty() && pageOnTop.isEmpty()) {
            QVERIFY(!entry);
            return;
        }
        QVERIFY(entry);
        QTest::mouseClick(entry, Qt::LeftButton);
        QVERIFY(!drawer->isOpen());
        if (!branch.isEmpty()) {
            // A branch root changes the router's location and leaves nothing on top, and the
            // inline page chosen before must give way to it.
            QCOMPARE(f.router->location(), branch);
            QVERIFY(!scaffold.topPage());
            // The branch, not the inline page, is on screen.
            QVERIFY(!qobject_cast<QLabel*>(content->currentWidget()));
            QCOMPARE(scaffold.selectedKey(), QStringLiteral("offline"));
            return;
        }
        auto* page = qobject_cast<QLabel*>(scaffold.topPage());
        QVERIFY(page && page->isVisible());
        QCOMPARE(page->text(), pageOnTop);
        // A page on top is not a route: the location stays at "/" and the selected key stays that
        // of the inline page below, for "Conflits" too.
        QCOMPARE(f.router->location(), QStringLiteral("/"));
        QCOMPARE(scaffold.selectedKey(), QStringLiteral("settings"));
        // Choosing the key already selected still closes the page on top and uncovers the inline
        // page under it.
        scaffold.showKey(QStringLiteral("settings"));
        QVERIFY(!scaffold.topPage());
        QCOMPARE(content->currentWidget(), before);
    }
    // The frame keeps no history of the pages: a page laid over the content (the drawer's,
    // the narrow layout's) has a back action that closes it; a page shown in the content
    // area has none, as nothing lies under it to go back to.
    void onlyAPageOnTopHasABackAction()
    {
        ShellFixture f;
        QVERIFY(f.start());
        f.page.selectDrive();
        f.extraPages = { QStringLiteral("groups") };
        // Overwritten on each build with the action the frame gives at that moment, so it always
        // belongs to the last "trash" page built. It is empty when the frame offers no way back.
        std::function<void()> back;
        int built = 0;
        f.customPages.insert(QStringLiteral("trash"), [&back, &built](RootScaffold& frame) -> QWidget* {
            back = frame.backActionForPageBeingBuilt();
            ++built;
            return new QLabel(QStringLiteral("Corbeille"));
        });
        RootScaffold& scaffold = f.show(1300);
        auto* content = scaffold.findChild<QStackedWidget*>(QStringLiteral("shellContent"));
        scaffold.selectSidebarEntry(QStringLiteral("groups"));
        scaffold.selectSidebarEntry(QStringLiteral("trash"));
        // The first build is for the content area, so no back action may have been given.
        QCOMPARE(built, 1);
        QVERIFY(!back);
        // Puts another page in the content area first, so closing the page on top must uncover
        // "groups" and not an inline "trash".
        scaffold.selectSidebarEntry(QStringLiteral("groups"));
        QWidget* groups = content->currentWidget();
        // Takes the route "/trash", where the sidebar takes the key "trash". The builder runs a
        // second time instead of lending the inline widget, and this time it gets a back action.
        scaffold.openOnTop(QStringLiteral("/trash"));
        QCOMPARE(built, 2);
        QVERIFY(back);
        QVERIFY(scaffold.topPage());
        back();
        QVERIFY(!scaffold.topPage());
        QCOMPARE(content->currentWidget(), groups);
        QCOMPARE(scaffold.selectedKey(), QStringLiteral("groups"));
    }

    // With the focus on a sidebar row, Alt+Left, the Back key and the mouse's back button
    // leave the page as it is (the frame keeps no history; Alt+Left is the file
    // browser's); arrows alone step between the rows, and Enter opens the row's entry as
    // Space does.
    void sidebarKeysStepOrOpen_data()
    {
        // The expected text joins the page on screen and the selected key, so "search@search"
        // means that neither has changed. Only "Return" leads to "trash@trash".
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("focusMoves");
        QTest::newRow("Alt+Left") << "alt+left" << "search@search" << false;
        QTest::newRow("Back key") << "back" << "search@search" << false;
        QTest::newRow("mouse back button") << "mouse" << "search@search" << false;
        QTest::newRow("Left alone") << "left" << "search@search" << true;
        QTest::newRow("Down alone") << "down" << "search@search" << true;
        QTest::newRow("Return") << "return" << "trash@trash" << false;
    }
    void sidebarKeysStepOrOpen()
    {
        QFETCH(QString, input);
        QFETCH(QString, shown);
        QFETCH(bool, focusMoves);
        ShellFixture f;
        QVERIFY(f.start());
        f.page.selectDrive();
        f.extraPages = { QStringLiteral("groups"), QStringLiteral("search"), QStringLiteral("trash") };
        RootScaffold& scaffold = f.show(1300);
        scaffold.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(scaffold.window()));
        // Two pages are visited in turn so that going back would be noticed: a kept history would
        // lead to "groups@groups".
        scaffold.selectSidebarEntry(QStringLiteral("groups"));
        scaffold.selectSidebarEntry(QStringLiteral("search"));
        auto* sidebar = f.visibleChild<WorkspaceSidebar>(QStringLiteral("workspaceSidebar"));
        QVERIFY(sidebar);
        ShellNavRow* row = sidebar->entryRow(QStringLiteral("trash"));
        QVERIFY(row && row->isVisible());
        // The focus is on a row other than the selected one, so Return has something to open and
        // the arrows have somewhere to leave.
        row->setFocus(Qt::TabFocusReason);
        QVERIFY(row->hasFocus());
        if (input == QLatin1String("alt+left"))
            QTest::keyClick(row, Qt::Key_Left, Qt::AltModifier);
        else if (input == QLatin1String("back"))
            QTest::keyClick(row, Qt::Key_Back);
        else if (input == QLatin1String("mouse"))
            QTest::mousePress(row, Qt::BackButton, {}, QPoint(10, 10));
        else if (input == QLatin1String("left"))
            QTest::keyClick(row, Qt::Key_Left);
        else if (input == QLatin1String("down"))
            QTest::keyClick(row, Qt::Key_Down);
        else
            QTest::keyClick(row, Qt::Key_Return);
        // One comparison covers both halves, so a page that changed without its highlight, or the
        // reverse, fails.
        QCOMPARE(shownPage(scaffold) + QLatin1Char('@') + scaffold.selectedKey(), shown);
        // Only the plain arrows are checked for focus. They must land on another navigation row of
        // the same sidebar, not just leave this one.
        if (focusMoves) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused != row && qobject_cast<ShellNavRow*>(focused) && sidebar->isAncestorOf(focused));
        }
    }

    // The arrows walk the sidebar's rows in the order they show (the drives under their
    // header, made after the rest, included) and stop at its ends; Tab leaves it.
    void arrowsStayInTheSidebar()
    {
        ShellFixture f;
        QVERIFY(f.start());
        // The organization's drive provides a row created only once the list arrives, after the
        // fixed entries.
        f.page.drives.service.on("GET", QStringLiteral("/api/v1/drives"),
            FakeResponse::data(QJsonArray { QJsonObject { { "id", "d-me" }, { "type", "PERSONAL" } },
                QJsonObject { { "id", "d-acme" }, { "name", "Acme" }, { "type", "ORGANIZATION" } } }));
        f.page.selectDrive();
        RootScaffold& scaffold = f.show(1300, 1000);
        scaffold.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(scaffold.window()));
        auto* sidebar = f.visibleChild<WorkspaceSidebar>(QStringLiteral("workspaceSidebar"));
        QVERIFY(sidebar);
        QVERIFY(waitUntil([&] { return sidebar->driveRow(QStringLiteral("d-acme")) != nullptr; }));
        // Gives the new rows time to be laid out, as their positions are read next.
        QTest::qWait(50);
        QList<QWidget*> rows;
        for (QAbstractButton* row : sidebar->findChildren<QAbstractButton*>()) {
            // Keeps only what the keyboard can reach: visible buttons whose focus policy accepts
            // Tab.
            if (row->isVisible() && (row->focusPolicy() & Qt::TabFocus))
                rows.append(row);
        }
        // Sorted by height on screen, because a drive row made late comes late among the children
        // even though it shows higher up.
        std::sort(rows.begin(), rows.end(), [sidebar](const QWidget* a, const QWidget* b) {
            return a->mapTo(sidebar, QPoint()).y() < b->mapTo(sidebar, QPoint()).y();
        });
        // Makes sure that the walk is long enough to mean something and, below, that it passes a
        // drive row.
        QVERIFY(rows.size() > 6);
        QVERIFY(rows.contains(sidebar->driveRow(QStringLiteral("d-acme"))));

        rows.first()->setFocus(Qt::TabFocusReason);
        // Up on the first row must stay there and not wrap round to the last.
        QTest::keyClick(rows.first(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), rows.first());
        QList<QWidget*> walked { rows.first() };
        for (qsizetype step = 1; step < rows.size(); ++step) {
            // Each key goes to the widget that has the focus at that time, so the walk follows the
            // real moves. A skipped or repeated row makes the two lists differ.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            walked.append(QApplication::focusWidget());
        }
        QCOMPARE(walked, rows);
        QTest::keyClick(rows.last(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), rows.last());
        // Right acts as Down does at the end of the list: the focus stays on the last row.
        QTest::keyClick(rows.last(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), rows.last());
        QTest::keyClick(rows.last(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), rows.at(rows.size() - 2));
        // The focus is on the last row but one, so a first Tab may still land on the last row;
        // after the second it must be outside the sidebar, on some other widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() && !sidebar->isAncestorOf(QApplication::focusWidget()));
    }

    // A page left while one of its fields had the focus hands it to the page shown, not
    // to that page's first control (its back arrow, which would show a ring nobody asked
    // for), so the keys and the frame's shortcuts work at once.
    void theFocusFollowsThePageShown()
    {
        ShellFixture f;
        QVERIFY(f.start());
        f.page.selectDrive();
        // A page with a single text field, which will hold the focus when the page is left.
        f.customPages.insert(QStringLiteral("search"), [](RootScaffold&) -> QWidget* {
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            auto* field = new QLineEdit(page);
            field->setObjectName(QStringLiteral("testField"));
            column->addWidget(field);
            return page;
        });
        f.customPages.insert(QStringLiteral("groups"), [](RootScaffold&) -> QWidget* {
            auto* page = new QWidget;
            page->setObjectName(QStringLiteral("testGroups"));
            auto* column = new QVBoxLayout(page);
            auto* arrow = new QToolButton(page);
            arrow->setObjectName(QStringLiteral("testArrow"));
            // Accepts focus by Tab, so a frame that passed the focus to the page's first control
            // would pick this button and fail the test.
            arrow->setFocusPolicy(Qt::TabFocus);
            column->addWidget(arrow);
            return page;
        });
        RootScaffold& scaffold = f.show(1300);
        scaffold.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(scaffold.window()));
        QVERIFY(f.page.files->waitForFolder(f.page.tree->rootId()));
        // "groups" is opened once beforehand, so the switch from the text field below is a return
        // to a page already visited.
        scaffold.selectSidebarEntry(QStringLiteral("groups"));
        scaffold.selectSidebarEntry(QStringLiteral("search"));
        f.visibleChild<QLineEdit>(QStringLiteral("testField"))->setFocus();
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("testField"));
        scaffold.selectSidebarEntry(QStringLiteral("groups"));
        QWidget* groups = f.visibleChild(QStringLiteral("testGroups"));
        QVERIFY(groups);
        // The page's own widget must have the focus, not the button inside it.
        QCOMPARE(QApplication::focusWidget(), groups);
        // Back to the files: the browser takes it.
        scaffold.selectSidebarEntry(QStringLiteral("home"));
        auto* files = f.visibleChild<FilesBrowserPage>(QStringLiteral("filesBrowserPage"));
        QVERIFY(files);
        QWidget* focused = QApplication::focusWidget();
        // The browser may pass the focus on to one of its parts, so either the page or something
        // within it is accepted.
        QVERIFY(focused == files || files->isAncestorOf(focused));
    }
};

// Registers the class with the test registry. The moc include after it is needed because a
// Q_OBJECT class defined in a source file has its generated code compiled in that same file.
KORVANE_TEST(RootScaffoldTest)
#include "root_scaffold_test.moc"

} // namespace korvane::test
