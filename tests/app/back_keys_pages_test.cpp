#include "app/root/korvane_app.h"
#include "app/startup/root_view_dependencies.h"
#include "auth/token_factory.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/toast/app_snackbar.h"
#include "design_system/toast/toast_view.h"
#include "features/admin/presentation/admin_home_page.h"
#include "features/files/presentation/files_browser_page.h"
#include "features/groups/presentation/group_detail_page.h"
#include "features/groups/presentation/groups_page.h"
#include "features/organizations/presentation/organization_page.h"
#include "features/shell/presentation/app_drawer.h"
#include "features/shell/presentation/root_scaffold.h"
#include "features/shell/presentation/shell_nav_row.h"
#include "features/shell/presentation/workspace_sidebar.h"
#include "root_fixture.h"
#include "router/router.h"
#include "support/fake_drive_tree.h"
#include "support/fake_groups.h"
#include "support/fake_organizations.h"
#include "signed_in_app.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <memory>

namespace korvane::test {

namespace {

// What the user presses: a key where the focus is when the page holds it (a search
// field), else on the widget under the middle of the page, where the pointer rests.
void press(QWidget* page, const QString& key)
{
    QWidget* at = page->childAt(page->rect().center());
    if (!at)
        at = page;
    if (key != QLatin1String("mouse") && page->isAncestorOf(QApplication::focusWidget()))
        at = QApplication::focusWidget();
    if (key == QLatin1String("escape"))
        QTest::keyClick(at, Qt::Key_Escape);
    else if (key == QLatin1String("alt+left"))
        QTest::keyClick(at, Qt::Key_Left, Qt::AltModifier);
    else if (key == QLatin1String("back"))
        QTest::keyClick(at, Qt::Key_Back);
    else if (key == QLatin1String("mouse"))
        QTest::mouseClick(at, Qt::BackButton, {}, at->rect().center());
}

} // namespace

// Every page with a back arrow, reached by a route, the drawer or from another page, goes
// where its arrow goes with each of the keys of a way back. The frame keeps no history of
// its pages: one shown in it from the sidebar stays where it is.
class BackKeysPagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keysDoWhatTheBackArrowDoes_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("arrival");
        const QList<QPair<QString, QString>> roads {
            { "route:/admin/organization", "home route" },
            { "sidebar:organization", "same page" },
            { "route:/admin/groups", "home route" },
            { "sidebar:groups", "same page" },
            { "group", "groups" },
            { "console section", "console" },
        };
        for (const auto& [road, arrival] : roads) {
            for (const char* key : { "escape", "alt+left", "back", "mouse" })
                QTest::newRow(qPrintable(road + " " + key)) << road + "|" + key << arrival;
        }
    }
    void keysDoWhatTheBackArrowDoes()
    {
        QFETCH(QString, road);
        QFETCH(QString, arrival);
        SignedInApp s;
        QVERIFY(s.start(1000));
        QWidget* page = s.open(road.section(QLatin1Char('|'), 0, 0));
        QVERIFY(page);
        press(page, road.section(QLatin1Char('|'), 1));
        QVERIFY(waitUntil([&] { return s.arrivedAt(arrival); }));
    }

    // The other pages of the sidebar and the rail that have a back arrow, one key each.
    void otherFramePagesTakeTheKeys_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("arrival");
        QTest::newRow("search, escape in its field") << "entry:search|escape" << "same page";
        QTest::newRow("settings route, mouse") << "route:/settings|mouse" << "home route";
        QTest::newRow("storage route, back key") << "route:/storage|back" << "home route";
        QTest::newRow("activity, escape") << "entry:activity|escape" << "same page";
        QTest::newRow("conflicts, alt+left") << "entry:conflicts|alt+left" << "same page";
        QTest::newRow("notifications, mouse") << "entry:notifications|mouse" << "same page";
        // The frame's pages keep no history to walk back through: the keys leave them as
        // they are.
        QTest::newRow("favorites without an arrow, escape") << "entry:favorites|escape" << "same page";
        QTest::newRow("trash without an arrow, alt+left") << "entry:trash|alt+left" << "same page";
        QTest::newRow("settings without an arrow, mouse") << "entry:settings|mouse" << "same page";
        QTest::newRow("favorites without an arrow, back key") << "entry:favorites|back" << "same page";
    }
    void otherFramePagesTakeTheKeys() { keysDoWhatTheBackArrowDoes(); }

    // Alt+Left from a group goes back to the groups, whose page in the frame has no way
    // back of its own: a second Alt+Left leaves it there.
    void twiceFromAGroupStaysOnTheGroups()
    {
        SignedInApp s;
        QVERIFY(s.start(1000));
        QVERIFY(s.open(QStringLiteral("group")));
        QTest::keyClick(s.app.get(), Qt::Key_Left, Qt::AltModifier);
        QVERIFY(waitUntil([&] { return s.arrivedAt(QStringLiteral("groups")); }));
        QTest::keyClick(s.app.get(), Qt::Key_Left, Qt::AltModifier);
        QVERIFY(waitUntil([&] { return s.arrivedAt(QStringLiteral("same page")); }));
        QVERIFY(s.arrivedAt(QStringLiteral("groups")));
    }

    // Escape closes what lies over the organization page before it leaves the page: the
    // invitation dialog, then the page.
    void escapeClosesTheDialogFirst()
    {
        SignedInApp s;
        QVERIFY(s.start(1000));
        QWidget* page = s.open(QStringLiteral("route:/admin/organization"));
        QVERIFY(page);
        auto* invite = page->findChild<AppButton*>(QStringLiteral("organizationInvite"));
        QVERIFY(waitUntil([&] { return invite->isVisible(); }));
        QTest::mouseClick(invite, Qt::LeftButton);
        AppDialog* dialog = nullptr;
        QVERIFY(waitUntil([&] { return (dialog = s.shown<AppDialog>()) != nullptr; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !s.shown<AppDialog>(); }));
        QCOMPARE(s.app->router().location(), QStringLiteral("/admin/organization"));
        QVERIFY(s.shown<OrganizationView>());
        press(page, QStringLiteral("escape"));
        QVERIFY(waitUntil([&] { return s.arrivedAt(QStringLiteral("home route")); }));
    }

    // A toast comes below the organization page's bar, whose buttons at its right end
    // stay in sight and within reach, and the focus stays in the field being typed in.
    void toastsLeaveTheFocusAlone_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("rail folded") << 1000;
        QTest::newRow("narrow") << 700;
    }
    void toastsLeaveTheFocusAlone()
    {
        QFETCH(int, width);
        SignedInApp s;
        QVERIFY(s.start(width));
        QWidget* page = s.open(QStringLiteral("route:/admin/organization"));
        QVERIFY(page);
        auto* invite = page->findChild<AppButton*>(QStringLiteral("organizationInvite"));
        QVERIFY(waitUntil([&] { return invite->isVisible(); }));
        auto* search = page->findChild<QWidget*>(QStringLiteral("organizationSearch"));
        QVERIFY(waitUntil([&] { return search && search->isVisible(); }));
        QLineEdit* field = search->findChild<QLineEdit*>();
        QVERIFY(field);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Jea"));

        ToastView* toast = AppSnackbar::success(page, QStringLiteral("Invitation envoyée à paul@exemple.fr"));
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, QStringLiteral("nne"));
        QCOMPARE(field->text(), QStringLiteral("Jeanne"));
        // It stands in the window's top right corner, where every toast's first slot is.
        QCOMPARE(toast->cardGeometry().top(), ToastView::kEdgeOffset);
        QCOMPARE(toast->cardGeometry().right() + 1, toast->parentWidget()->width() - ToastView::kEdgeOffset);
    }
};

KORVANE_TEST(BackKeysPagesTest)

} // namespace korvane::test

#include "back_keys_pages_test.moc"
