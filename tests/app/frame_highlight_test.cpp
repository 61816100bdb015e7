#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "design_system/controls/app_text_field.h"
#include "features/collaboration/presentation/notification_bell.h"
#include "features/files/presentation/files_browser_page.h"
#include "features/search/presentation/search_page.h"
#include "features/shell/presentation/app_drawer.h"
#include "features/shell/presentation/context_rail.h"
#include "features/shell/presentation/root_scaffold.h"
#include "features/shell/presentation/shell_nav_row.h"
#include "features/shell/presentation/workspace_sidebar.h"
#include "root_fixture.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"
#include "support/fake_notifications.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>

namespace korvane::test {

namespace {

// The class of the page the content area shows, through the branches' stack.
QString shownPageClass(const RootScaffold& frame)
{
    QWidget* shown = frame.findChild<QStackedWidget*>(QStringLiteral("shellContent"))->currentWidget();
    while (auto* stack = qobject_cast<QStackedWidget*>(shown))
        shown = stack->currentWidget();
    return shown ? QString::fromLatin1(shown->metaObject()->className()) : QString();
}

// The entries, not the drives, that show as selected.
QStringList selectedEntries(const WorkspaceSidebar& sidebar)
{
    QStringList keys;
    for (const ShellNavRow* row : sidebar.findChildren<ShellNavRow*>()) {
        if (row->isSelected() && row->objectName().startsWith(QLatin1String("sidebar.")))
            keys.append(row->objectName());
    }
    return keys;
}

// The colour a row paints at its left edge, where only its background shows.
QColor rowBackground(ShellNavRow* row)
{
    return row->grab().toImage().pixelColor(4, row->height() / 2);
}

// A key press in the file browser when it is on screen (its keys answer there only),
// else where the user's keyboard focus is, or on the frame when nothing has it.
void pressInFrame(RootScaffold& frame, Qt::Key key)
{
    // The keys are the file browser's while its list holds the focus, as after a click in it,
    // in the window the user is typing in.
    frame.window()->activateWindow();
    QTest::qWaitForWindowActive(frame.window());
    // A drive picked in the sidebar brings the files on screen once it has loaded.
    waitUntil([&] {
        for (FilesBrowserPage* files : frame.findChildren<FilesBrowserPage*>()) {
            if (files->isVisible())
                return true;
        }
        return false;
    });
    for (FilesBrowserPage* files : frame.findChildren<FilesBrowserPage*>()) {
        if (!files->isVisible())
            continue;
        QAbstractItemView* rows = nullptr;
        waitUntil([&] {
            rows = files->findChild<QAbstractItemView*>(QStringLiteral("filesRows"));
            return rows && rows->isVisible();
        });
        if (rows && rows->isVisible())
            rows->setFocus();
        else
            files->setFocus();
    }
    if (!QApplication::focusWidget())
        frame.setFocus();
    QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
}

AppTextField* nameField(const QWidget& window)
{
    AppTextField* field = window.findChild<AppTextField*>(QStringLiteral("textInputField"));
    return field && field->isVisible() ? field : nullptr;
}

bool browserLists(const RootScaffold& frame, const QString& name)
{
    for (const FilesBrowserPage* page : frame.findChildren<FilesBrowserPage*>()) {
        const auto* rows = page->findChild<QListView*>(QStringLiteral("filesRows"));
        const QAbstractItemModel* model = rows && rows->isVisible() ? rows->model() : nullptr;
        for (int row = 0; model && row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == name)
                return true;
        }
    }
    return false;
}

} // namespace

// Whatever road shows a page of the signed-in frame, the sidebar highlights that page's
// entry and no other.
class FrameHighlightTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The steps run at the width given; a narrow window, which has no sidebar, is
    // widened afterwards and the sidebar then highlights the page still on screen.
    void sidebarHighlightsThePageShown_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("driveHighlighted");
        const QString search = QStringLiteral("korvane::SearchPage");
        const QString files = QStringLiteral("korvane::FilesBrowserPage");
        // Ctrl+K and Ctrl+N are the file browser's keys: elsewhere they do nothing.
        QTest::newRow("sidebar then Ctrl+K")
            << 1280 << QStringList { "click:favorites", "ctrl+k" } << "favorites" << "korvane::FavoritesPage" << false;
        // The user's own drive picked in the sidebar shows its files, where the key is the browser's.
        QTest::newRow("drive then Ctrl+K")
            << 1280 << QStringList { "drive:d-me", "ctrl+k" } << "search" << search << false;
        QTest::newRow("Ctrl+K then sidebar") << 1280 << QStringList { "ctrl+k", "click:recent" } << "recent"
                                             << "korvane::RecentFilesPage" << false;
        QTest::newRow("Ctrl+K then home")
            << 1280 << QStringList { "ctrl+k", "click:home" } << "home" << files << true;
        QTest::newRow("route then Ctrl+K") << 1280 << QStringList { "route:/shared-with-me", "ctrl+k" } << "shared"
                                           << "korvane::SharedWithMePage" << false;
        QTest::newRow("Ctrl+K then route") << 1280 << QStringList { "ctrl+k", "route:/recent" } << "recent"
                                           << "korvane::RecentFilesPage" << false;
        // The pinned branch has no sidebar entry: nothing stays highlighted.
        QTest::newRow("Ctrl+K then an entry-less branch")
            << 1280 << QStringList { "ctrl+k", "route:/pinned" } << QString() << "korvane::PinnedPage" << false;
        QTest::newRow("sidebar then drawer")
            << 1280 << QStringList { "click:favorites", "drawer:Recherche" } << "search" << search << false;
        // A folder opened from the search results brings the files on screen.
        QTest::newRow("Ctrl+K then files") << 1280 << QStringList { "ctrl+k", "files" } << "home" << files << true;
        // A new folder is asked for in the files and shown there; from another page the key
        // does nothing.
        QTest::newRow("Ctrl+N") << 1280 << QStringList { "ctrl+n" } << "home" << files << true;
        QTest::newRow("Ctrl+K then Ctrl+N") << 1280 << QStringList { "ctrl+k", "ctrl+n" } << "search" << search << false;
        QTest::newRow("trash then Ctrl+N")
            << 1280 << QStringList { "click:trash", "ctrl+n" } << "trash" << "korvane::TrashPage" << false;
        // The rail's refresh acts on the loaded files where they are: the page on screen stays.
        QTest::newRow("Ctrl+K then the rail's refresh")
            << 1280 << QStringList { "ctrl+k", "rail:refresh" } << "search" << search << false;
        QTest::newRow("sidebar then the rail's refresh")
            << 1280 << QStringList { "click:favorites", "rail:refresh" } << "favorites" << "korvane::FavoritesPage"
            << false;
        QTest::newRow("drawer's trash then Ctrl+N")
            << 1280 << QStringList { "drawer:Corbeille", "ctrl+n" } << "trash" << "korvane::TrashPage" << false;
        // The narrow layout shows no inline page: Ctrl+K lays the search over the
        // files, as the drawer's entry does.
        QTest::newRow("narrow: Ctrl+K") << 700 << QStringList { "ctrl+k" } << "search" << search << false;
        QTest::newRow("narrow: Ctrl+K then Ctrl+N")
            << 700 << QStringList { "ctrl+k", "ctrl+n" } << "search" << search << false;
    }

    void sidebarHighlightsThePageShown()
    {
        QFETCH(int, width);
        QFETCH(QStringList, steps);
        QFETCH(QString, entry);
        QFETCH(QString, page);
        QFETCH(bool, driveHighlighted);
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn(QStringLiteral("u-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        f.service.on("GET", "/api/v1/drives", FakeResponse::data(QJsonArray { rootDriveJson("d-me", "PERSONAL") }));
        f.service.on("GET", "/api/v1/drives/d-me", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        f.service.on("GET", "/api/v1/drives/recent-items", FakeResponse::data(QJsonArray {}));
        f.service.on("GET", "/api/v1/drives/shared-with-me", FakeResponse::data(QJsonArray {}));
        f.service.on("GET", "/api/v1/drives/:d/trash", FakeResponse::data(QJsonArray {}));
        FakeDriveTree tree(QStringLiteral("d-me"));
        tree.addFolder(tree.rootId(), QStringLiteral("Documents"));
        tree.serve(f.service);
        tree.serveOutboxOperations(f.service);
        FakeNotifications inbox;
        inbox.serve(f.service);

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(width, 800);
        app.show();
        app.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app));
        f.signIn();
        // The browser has its folder open before any step, as the user's files are on
        // screen before they go elsewhere.
        RootScaffold* frame = nullptr;
        QVERIFY(waitUntil([&] {
            frame = app.findChild<RootScaffold*>();
            return frame && browserLists(*frame, QStringLiteral("Documents"));
        }));
        const bool narrow = width < RootScaffold::kMobileBelow;
        QCOMPARE(frame->isMobileLayout(), narrow);
        auto* sidebar = frame->findChild<WorkspaceSidebar*>();
        QColor plain;
        if (!narrow) {
            QVERIFY(sidebar);
            QVERIFY(waitUntil([&] { return sidebar->driveRow(QStringLiteral("d-me")) != nullptr; }));
            // Never hovered nor selected: how a plain row looks.
            plain = rowBackground(sidebar->entryRow(QStringLiteral("help")));
        }
        // The pointer starts over the content, away from the rows.
        QTest::mouseMove(&app, QPoint(width / 2, 700));

        QList<ShellNavRow*> clicked;
        for (const QString& step : std::as_const(steps)) {
            const QString argument = step.section(QLatin1Char(':'), 1);
            if (step.startsWith(QLatin1String("click:")) || step.startsWith(QLatin1String("drive:"))) {
                ShellNavRow* row = step.startsWith(QLatin1String("click:")) ? sidebar->entryRow(argument)
                                                                            : sidebar->driveRow(argument);
                QVERIFY2(row, qPrintable(step));
                // The pointer comes to rest on the row it clicks, as a user's does.
                QTest::mouseMove(row);
                QTest::mouseClick(row, Qt::LeftButton);
                clicked.append(row);
            } else if (step == QLatin1String("ctrl+k")) {
                if (QApplication::focusWidget() && !frame->isAncestorOf(QApplication::focusWidget()))
                    frame->setFocus();
                pressInFrame(*frame, Qt::Key_K);
            } else if (step == QLatin1String("ctrl+n")) {
                // The name is asked over the files, and the folder shows up in the list
                // they show; any other page leaves the key unanswered.
                const bool inFiles = shownPageClass(*frame) == QLatin1String("korvane::FilesBrowserPage");
                pressInFrame(*frame, Qt::Key_N);
                if (!inFiles) {
                    QCoreApplication::processEvents();
                    QVERIFY(!nameField(app));
                    continue;
                }
                QVERIFY(waitUntil([&] { return nameField(app) != nullptr; }));
                QCOMPARE(shownPageClass(*frame), QStringLiteral("korvane::FilesBrowserPage"));
                QTest::keyClicks(nameField(app)->lineEdit(), QStringLiteral("Projets 2026"));
                QTest::keyClick(nameField(app)->lineEdit(), Qt::Key_Return);
                QVERIFY(waitUntil([&] { return browserLists(*frame, QStringLiteral("Projets 2026")); }));
            } else if (step.startsWith(QLatin1String("route:"))) {
                app.router().go(argument);
            } else if (step.startsWith(QLatin1String("drawer:"))) {
                frame->openDrawer();
                ShellNavRow* row = frame->findChild<AppDrawer*>()->entry(argument);
                QVERIFY2(row, qPrintable(step));
                QTest::mouseMove(row);
                QTest::mouseClick(row, Qt::LeftButton);
            } else if (step.startsWith(QLatin1String("rail:"))) {
                ShellNavRow* row = frame->findChild<ContextRail*>()->entry(argument);
                QVERIFY2(row && row->isVisible(), qPrintable(step));
                QTest::mouseMove(row);
                QTest::mouseClick(row, Qt::LeftButton);
            } else if (step == QLatin1String("files")) {
                frame->showFiles();
            }
        }

        QVERIFY(waitUntil([&] { return shownPageClass(*frame) == page; }));
        if (narrow) {
            app.resize(1280, 800);
            QVERIFY(waitUntil([&] {
                sidebar = frame->findChild<WorkspaceSidebar*>();
                return sidebar && sidebar->isVisible() && sidebar->driveRow(QStringLiteral("d-me"));
            }));
            QCOMPARE(shownPageClass(*frame), page);
        }
        const QStringList expected = entry.isEmpty() ? QStringList() : QStringList { "sidebar." + entry };
        QCOMPARE(selectedEntries(*sidebar), expected);
        QCOMPARE(sidebar->driveRow(QStringLiteral("d-me"))->isSelected(), driveHighlighted);
        // A clicked row that another road has since left unselected keeps no tint under
        // the resting pointer that would look like a second choice.
        for (ShellNavRow* row : std::as_const(clicked)) {
            if (!row->isSelected())
                QVERIFY2(rowBackground(row) == plain, qPrintable(row->objectName()));
        }
    }

    // On the narrow layout Ctrl+K puts the keyboard in the search field, pressed again
    // keeps the page with what was typed, and the page's back control leaves it.
    void narrowSearchShortcutKeepsItsPageUntilBack()
    {
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn(QStringLiteral("u-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        FakeDriveTree tree(QStringLiteral("d-me"));
        tree.serve(f.service);
        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(700, 800);
        app.show();
        app.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app));
        f.signIn();
        QVERIFY(waitUntil([&] { return app.findChild<FilesBrowserPage*>() != nullptr; }));
        auto* frame = app.findChild<RootScaffold*>();
        QVERIFY(frame->isMobileLayout());

        pressInFrame(*frame, Qt::Key_K);
        QPointer<SearchPage> search = qobject_cast<SearchPage*>(frame->topPage());
        QVERIFY(search && search->isVisible());
        QVERIFY(search->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("rapport"));
        pressInFrame(*frame, Qt::Key_K);
        QCOMPARE(frame->topPage(), search.data());
        QCOMPARE(search->findChild<AppTextField*>(QStringLiteral("searchField"))->lineEdit()->text(),
            QStringLiteral("rapport"));
        QTest::mouseClick(search->findChild<QAbstractButton*>(QStringLiteral("searchBack")), Qt::LeftButton);
        QVERIFY(!frame->topPage());
        QCOMPARE(shownPageClass(*frame), QStringLiteral("korvane::FilesBrowserPage"));
    }

    // The narrow layout shows no inline page, so the header's search and the bell lay
    // their pages over the files as the drawer does.
    void narrowHeaderRoadsShowTheirPages_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("page");
        QTest::newRow("search") << "headerSearchAffordance" << "korvane::SearchPage";
        QTest::newRow("bell") << "" << "korvane::NotificationsPage";
    }
    void narrowHeaderRoadsShowTheirPages()
    {
        QFETCH(QString, control);
        QFETCH(QString, page);
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn(QStringLiteral("u-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        FakeDriveTree tree(QStringLiteral("d-me"));
        tree.serve(f.service);
        FakeNotifications inbox;
        inbox.serve(f.service);
        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(700, 800);
        app.show();
        f.signIn();
        QVERIFY(waitUntil([&] { return app.findChild<FilesBrowserPage*>() != nullptr; }));
        auto* frame = app.findChild<RootScaffold*>();
        QVERIFY(frame->isMobileLayout());
        QAbstractButton* button = nullptr;
        QVERIFY(waitUntil([&] {
            button = control.isEmpty() ? static_cast<QAbstractButton*>(frame->findChild<NotificationBell*>())
                                       : frame->findChild<QAbstractButton*>(control);
            return button && button->isVisible();
        }));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return frame->topPage() && frame->topPage()->isVisible(); }));
        QCOMPARE(QString::fromLatin1(frame->topPage()->metaObject()->className()), page);
    }
};

KORVANE_TEST(FrameHighlightTest)
#include "frame_highlight_test.moc"

} // namespace korvane::test
