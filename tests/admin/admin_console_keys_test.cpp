/*
 * Drives the admin home page with simulated key presses and checks which widget holds the focus
 * after them. A stub repository supplies an administrator without any network, and plain widgets
 * serve as the section pages. The steps depend on each other: the row reached by the last arrow is
 * the one Return opens and the one that must get the focus back.
 */
#include "auth_session/auth_cubit.h"
#include "design_system/controls/app_list_tile.h"
#include "features/admin/presentation/admin_home_page.h"
#include "l10n/app_l10n.h"
#include "services/auth/auth_repository.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <functional>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

class AdministratorSession : public AuthRepository {
public:
    QCoro::Task<AuthUser> login(QString, QString, std::optional<QString>) override { co_return user(); }
    QCoro::Task<std::optional<AuthUser>> restoreSession() override
    {
        std::optional<AuthUser> restored = user();
        co_return restored;
    }
    QCoro::Task<QString> refreshAccessToken() override { co_return QString(); }
    QCoro::Task<void> logout() override { co_return; }

    static AuthUser user()
    {
        AuthUser user;
        user.sub = QStringLiteral("u-admin");
        user.roles = QStringList { QStringLiteral("TENANT_ADMIN") };
        return user;
    }
};

} // namespace

// The console used from the keyboard: the arrows walk its rows, Enter opens one, and the
// focus comes back to that row when its section is left.
class AdminConsoleKeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void arrowsWalkTheRowsAndLeavingASectionRefocusesItsRow()
    {
        // Repository and cubit are declared before the window, so they are destroyed after it and
        // outlive the page built on the session.
        AdministratorSession repository;
        AuthCubit session(repository);
        runTask(session.bootstrap());
        QHash<AdminSection, AdminPageFactory> pages;
        for (AdminSection section : { AdminSection::antivirus, AdminSection::watermark, AdminSection::webhooks }) {
            pages.insert(section, [](std::function<void()>) {
                // Created without a parent: the findChild calls below see it only once the console
                // has taken it into its own widget tree.
                auto* page = new QWidget;
                page->setObjectName(QStringLiteral("sectionPage"));
                page->setFocusPolicy(Qt::StrongFocus);
                return page;
            });
        }
        QWidget window;
        AppL10n::provide(&window, QStringLiteral("fr"));
        auto* layout = new QVBoxLayout(&window);
        auto* console = new AdminHomePage(AdminHomeDependencies { .session = session, .pages = pages, .onBack = [] {} });
        layout->addWidget(console);
        window.resize(900, 300); // shorter than the rows: the walk scrolls
        window.show();
        window.activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // key presses need this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        const QList<AppListTile*> rows = console->findChildren<AppListTile*>(QStringLiteral("adminSection"));
        QCOMPARE(rows.size(), 3);
        rows.first()->setFocus(Qt::TabFocusReason);
        // Keys go to whichever widget has the focus, not to a fixed row, so a focus lost in one
        // step shows up in the next.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rows.at(1)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rows.at(2)));
        // The visible region is as tall as the row only when the row has been scrolled fully into
        // view.
        QVERIFY(rows.at(2)->visibleRegion().boundingRect().height() == rows.at(2)->height());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // stays on the last row
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rows.at(2)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rows.at(1)));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget* section = console->findChild<QWidget*>(QStringLiteral("sectionPage"));
        QVERIFY(section && section->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Retried while events run, since the page may be destroyed only after the key press
        // returns.
        QTRY_VERIFY(!console->findChild<QWidget*>(QStringLiteral("sectionPage")));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rows.at(1)));
    }
};

KORVANE_TEST(AdminConsoleKeysTest)
#include "admin_console_keys_test.moc"
