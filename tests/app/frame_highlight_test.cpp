#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "auth_session/auth_cubit.h"
#include "features/files/presentation/files_browser_page.h"
#include "features/shell/presentation/app_drawer.h"
#include "features/shell/presentation/root_scaffold.h"
#include "features/shell/presentation/shell_nav_row.h"
#include "features/shell/presentation/workspace_sidebar.h"
#include "root_fixture.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"
#include "support/fake_notifications.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QJsonArray>
#include <QStackedWidget>
#include <QTest>

namespace korvane::test {

namespace {

QCoro::Task<> signInForHighlight(AuthCubit* session)
{
    co_await session->login(QStringLiteral("jeanne.martin@exemple.fr"), QStringLiteral("motdepasse"));
}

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

} // namespace

// Whatever road shows a page of the signed-in frame, the sidebar highlights that page's
// entry and no other.
class FrameHighlightTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sidebarHighlightsThePageShown_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("driveHighlighted");
        const QString search = QStringLiteral("korvane::SearchPage");
        QTest::newRow("sidebar then Ctrl+K")
            << QStringList { "click:favorites", "ctrl+k" } << "search" << search << false;
        QTest::newRow("drive then Ctrl+K") << QStringList { "drive:d-me", "ctrl+k" } << "search" << search << false;
        QTest::newRow("Ctrl+K then sidebar") << QStringList { "ctrl+k", "click:recent" } << "recent"
                                             << "korvane::RecentFilesPage" << false;
        QTest::newRow("Ctrl+K then home") << QStringList { "ctrl+k", "click:home" } << "home"
                                          << "korvane::FilesBrowserPage" << true;
        QTest::newRow("route then Ctrl+K")
            << QStringList { "route:/shared-with-me", "ctrl+k" } << "search" << search << false;
        QTest::newRow("Ctrl+K then route") << QStringList { "ctrl+k", "route:/recent" } << "recent"
                                           << "korvane::RecentFilesPage" << false;
        // The pinned branch has no sidebar entry: nothing stays highlighted.
        QTest::newRow("Ctrl+K then an entry-less branch")
            << QStringList { "ctrl+k", "route:/pinned" } << QString() << "korvane::PinnedPage" << false;
        QTest::newRow("sidebar then drawer")
            << QStringList { "click:favorites", "drawer:Recherche" } << "search" << search << false;
        // A folder opened from the search results brings the files on screen.
        QTest::newRow("Ctrl+K then files") << QStringList { "ctrl+k", "files" } << "home"
                                           << "korvane::FilesBrowserPage" << true;
    }

    void sidebarHighlightsThePageShown()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, entry);
        QFETCH(QString, page);
        QFETCH(bool, driveHighlighted);
        RootFixture f;
        QVERIFY(f.start());
        f.answerSignIn(QStringLiteral("u-1"));
        f.service.on("GET", "/api/v1/me/drive", FakeResponse::data(rootDriveJson("d-me", "PERSONAL")));
        f.service.on("GET", "/api/v1/drives", FakeResponse::data(QJsonArray { rootDriveJson("d-me", "PERSONAL") }));
        f.service.on("GET", "/api/v1/drives/recent-items", FakeResponse::data(QJsonArray {}));
        f.service.on("GET", "/api/v1/drives/shared-with-me", FakeResponse::data(QJsonArray {}));
        FakeDriveTree tree(QStringLiteral("d-me"));
        tree.serve(f.service);
        FakeNotifications inbox;
        inbox.serve(f.service);

        KorvaneApp app(rootViewDependencies(*f.locator));
        app.resize(1280, 800);
        app.show();
        app.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app));
        runTask(signInForHighlight(&f.locator->get<AuthCubit>()));
        QVERIFY(waitUntil([&] { return app.findChild<FilesBrowserPage*>() != nullptr; }));
        auto* frame = app.findChild<RootScaffold*>();
        auto* sidebar = frame->findChild<WorkspaceSidebar*>();
        QVERIFY(sidebar);
        QVERIFY(waitUntil([&] { return sidebar->driveRow(QStringLiteral("d-me")) != nullptr; }));
        // Never hovered nor selected: how a plain row looks.
        const QColor plain = rowBackground(sidebar->entryRow(QStringLiteral("help")));
        // The pointer starts over the content, away from the rows.
        QTest::mouseMove(&app, QPoint(640, 700));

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
                frame->setFocus();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
            } else if (step.startsWith(QLatin1String("route:"))) {
                app.router().go(argument);
            } else if (step.startsWith(QLatin1String("drawer:"))) {
                frame->openDrawer();
                ShellNavRow* row = frame->findChild<AppDrawer*>()->entry(argument);
                QVERIFY2(row, qPrintable(step));
                QTest::mouseMove(row);
                QTest::mouseClick(row, Qt::LeftButton);
            } else if (step == QLatin1String("files")) {
                frame->showFiles();
            }
        }

        QVERIFY(waitUntil([&] { return shownPageClass(*frame) == page; }));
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
};

KORVANE_TEST(FrameHighlightTest)
#include "frame_highlight_test.moc"

} // namespace korvane::test
