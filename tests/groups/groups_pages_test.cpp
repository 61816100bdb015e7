/*
 * Opens the groups page and the administration console as real widgets over the fake service, then
 * checks what they show, where the focus goes and which requests leave. PagesFixture starts the
 * service and restores a session, openPage() puts the page in a window, and further helpers wait
 * for the loaded list, a dialog or an opened group. Answers arrive through the event loop, so
 * checks that depend on one poll with QTRY macros or qWaitFor. Memberships, groups and refusals
 * have to be set before the step that reads them.
 */
#include "auth_session/auth_cubit.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/app_text_field.h"
#include "error_views/error_snackbar.h"
#include "features/admin/presentation/admin_home_page.h"
#include "features/files/presentation/action_menu_popup.h"
#include "features/groups/application/group_detail_cubit.h"
#include "features/groups/application/group_list_cubit.h"
#include "features/groups/application/group_members_cubit.h"
#include "features/groups/presentation/group_detail_page.h"
#include "features/groups/presentation/groups_page.h"
#include "features/sharing/application/recipient_search_cubit.h"
#include "groups_fixture.h"
#include "l10n/app_l10n.h"
#include "services/auth/auth_repository.h"
#include "sharing/sharing_fixture.h"
#include "support/fake_shares.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest/QTest>
#include <memory>
#include <utility>

using namespace korvane;
using namespace korvane::test;

namespace {

// A session held in memory. signedIn and roles are read when the session is restored, so they have
// to be set before AuthCubit::bootstrap().
class GroupsSessionRepository : public AuthRepository {
public:
    bool signedIn = true;
    QStringList roles;

    QCoro::Task<AuthUser> login(QString, QString, std::optional<QString>) override { co_return user(); }
    QCoro::Task<std::optional<AuthUser>> restoreSession() override
    {
        std::optional<AuthUser> restored;
        if (signedIn)
            restored = user();
        co_return restored;
    }
    QCoro::Task<QString> refreshAccessToken() override { co_return QString(); }
    QCoro::Task<void> logout() override { co_return; }

    AuthUser user() const
    {
        AuthUser user;
        // This id matters to the tests: an active organization with the same id, "u-me", is the
        // personal space and not an organization.
        user.sub = QStringLiteral("u-me");
        user.roles = roles;
        return user;
    }
};

// An empty id becomes nullopt, the case of a session without an organization. The id is taken by
// value because a coroutine that took a reference could outlive the string.
QCoro::Task<std::optional<QString>> groupsActiveOrg(QString id)
{
    co_return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// Visibility is judged relative to the window, so the labels of a window that was never shown
// still count, which the console tests need. A label hidden itself, or inside a hidden parent, is
// left out.
QStringList visibleTexts(const QWidget* root)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root->window()) && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

struct PagesFixture {
    GroupsFixture groups;
    std::unique_ptr<FakeShares> shares;
    std::unique_ptr<ShareRemoteDatasource> shareRemote;
    ManualClock clock;
    // Not owned: it points to the timer given to the latest recipient search, and stays null until
    // the page asks for one.
    ManualDebounce* debounce = nullptr;
    GroupsSessionRepository sessionRepository;
    std::unique_ptr<AuthCubit> session;
    // Owns the page as its Qt parent. Declared after the session, the share datasource and the
    // groups fixture, so it is destroyed before them.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<GroupsPageDependencies> deps;

    bool start(bool signedIn = true, QStringList roles = {})
    {
        if (!groups.start())
            return false;
        shares = std::make_unique<FakeShares>(groups.service);
        shareRemote = std::make_unique<ShareRemoteDatasource>(*groups.client);
        // Set ahead of bootstrap(), which restores the session from these two values.
        sessionRepository.signedIn = signedIn;
        sessionRepository.roles = roles;
        session = std::make_unique<AuthCubit>(sessionRepository);
        runTask(session->bootstrap());
        window = std::make_unique<QWidget>();
        // Provided before a page exists, so the pages opened in this window find French from the
        // start.
        AppL10n::provide(window.get(), QStringLiteral("fr"));
        // Wide enough for the full layout, as the compact one begins below 600 pixels.
        window->resize(900, 700);
        return true;
    }

    // Meant to be called once per fixture: a second call replaces deps, from which the first page
    // was built. The default opens the organization the groups are seeded in; an empty string
    // opens the page without one.
    GroupsPage* openPage(QString active = kGroupsOrg)
    {
        deps = std::make_unique<GroupsPageDependencies>(GroupsPageDependencies {
            .session = *session,
            .repository = *groups.repository,
            .activeOrganizationId = [active] { return groupsActiveOrg(active); },
            .makeRecipientSearch =
                [this] {
                    auto timer = std::make_unique<ManualDebounce>();
                    // Taken before the timer is moved into the cubit, so a test can fire the delay
                    // by hand instead of waiting for it.
                    debounce = timer.get();
                    return std::make_unique<RecipientSearchCubit>(*shareRemote, clock, std::move(timer));
                },
            .onBack = {},
        });
        auto* page = new GroupsPage(*deps, window.get());
        // The window has no layout, so the page does not follow its size and has to be given one.
        page->resize(window->size());
        window->show();
        page->show();
        return page;
    }

    // The list once loaded.
    GroupsListView* loadedList(GroupsPage* page)
    {
        // view() may still be null while the page works out what to show, so it is tested before
        // its state is read. After the timeout the result is null, which callers check.
        if (!QTest::qWaitFor([page] { return page->view() && page->view()->groups().is<GroupListLoaded>(); }))
            return nullptr;
        return page->view();
    }

    // Finds whichever dialog the window holds, without telling one from another. A test that opens
    // two in a row has to wait for the first to go, or it may get that one back.
    AppDialog* openDialog() const
    {
        AppDialog* dialog = nullptr;
        (void)QTest::qWaitFor([&] {
            // Written on every try, so the pointer itself tells the outcome and the result of the
            // wait can be ignored.
            dialog = window->findChild<AppDialog*>();
            return dialog != nullptr;
        });
        return dialog;
    }

    // Compares the whole label, in the language of the window; null when no button bears it.
    AppButton* dialogButton(AppDialog* dialog, const QString& text) const
    {
        for (AppButton* button : dialog->findChildren<AppButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // Clicks the card that carries the id, then looks for the detail page at once, because the
    // click creates it. Null when no card matches or when the requests do not end in time.
    GroupDetailPage* openGroup(GroupsListView* list, const QString& groupId)
    {
        for (AppCard* card : list->findChildren<AppCard*>(QStringLiteral("groupCard"))) {
            if (card->property("groupId").toString() == groupId)
                QTest::mouseClick(card, Qt::LeftButton);
        }
        GroupDetailPage* detail = list->findChild<GroupDetailPage*>();
        // Waits for both requests, the members and the refresh of the group. Members that are no
        // longer loading may also have failed, so tests that need a row or the loaded members
        // check for them.
        if (!detail || !QTest::qWaitFor([detail] { return !detail->members().is<GroupMembersLoading>() && !detail->detail().state().refreshing; }))
            return nullptr;
        return detail;
    }
};

// Looks through the whole subtree and counts hidden buttons too, so false means that the button
// was not created at all.
bool hasButtonWithText(const QWidget* root, const QString& text)
{
    for (const AppButton* button : root->findChildren<AppButton*>()) {
        if (button->text() == text)
            return true;
    }
    return false;
}

} // namespace

// The groups page by session, organization and role, the group form, the deletion, the
// group detail, and the administration console's gate.
class GroupsPagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scope_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("roleFails");
        QTest::addColumn<QString>("shown"); // object name of what the page shows
        QTest::addColumn<bool>("manages");
        QTest::newRow("signed out") << false << kGroupsOrg << "OWNER" << false << "groupsDenied" << false;
        // The active id is the session's own user id, and the OWNER role does not turn that space
        // into an organization.
        QTest::newRow("personal workspace") << true << "u-me" << "OWNER" << false << "groupsNoOrganization" << false;
        QTest::newRow("no organization claim") << true << "" << "OWNER" << false << "groupsNoOrganization" << false;
        QTest::newRow("owner") << true << kGroupsOrg << "OWNER" << false << "groupsListView" << true;
        QTest::newRow("administrator") << true << kGroupsOrg << "ADMIN" << false << "groupsListView" << true;
        QTest::newRow("member") << true << kGroupsOrg << "MEMBER" << false << "groupsListView" << false;
        // Roles are compared with their case: "admin" gives no more than reading.
        QTest::newRow("administrator in lower case") << true << kGroupsOrg << "admin" << false << "groupsListView" << false;
        // When the role cannot be fetched the list is still shown, but without the manager's
        // actions, even though the service would have said OWNER.
        QTest::newRow("role request fails") << true << kGroupsOrg << "OWNER" << true << "groupsListView" << false;
    }

    // Managers get the add button and, with no group, the creation call; others read.
    void scope()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, active);
        QFETCH(QString, role);
        QFETCH(bool, roleFails);
        QFETCH(QString, shown);
        QFETCH(bool, manages);
        PagesFixture f;
        QVERIFY(f.start(signedIn));
        // Set before the page opens, since the page asks for the role while opening.
        f.groups.organizations->setMembership(kGroupsOrg, role);
        if (roleFails)
            f.groups.service.on("GET", "/api/v1/me/organizations", FakeResponse::error(500, "down"));
        GroupsPage* page = f.openPage(active);
        QTRY_VERIFY(page->findChild<QWidget*>(shown));
        // The refusal and the page without an organization hold no list, so the rows that expect
        // them end here.
        if (shown != QStringLiteral("groupsListView"))
            return;
        GroupsListView* list = f.loadedList(page);
        QVERIFY(list);
        // A pointer turned into a bool: for a reader the button is absent, not just disabled.
        QCOMPARE(bool(list->findChild<QAbstractButton*>("groupsAdd")), manages);
        // No group was seeded, so the list shows its empty state, and this label belongs to the
        // creation call there.
        QCOMPARE(hasButtonWithText(list, "Nouveau groupe"), manages);
        QVERIFY(visibleTexts(list).contains(manages ? "Créez un premier groupe pour organiser vos membres."
                                                    : "Les groupes de votre organisation apparaîtront ici."));
    }

    // In the personal space the page says so and offers nothing: no action under the
    // empty state, no request for groups.
    void personalSpaceShowsNoOrganization()
    {
        PagesFixture f;
        QVERIFY(f.start());
        // Filled without makeRecipientSearch: no group is opened in this test, so no search is
        // ever made.
        f.deps = std::make_unique<GroupsPageDependencies>(GroupsPageDependencies {
            .session = *f.session,
            .repository = *f.groups.repository,
            .activeOrganizationId = [] { return groupsActiveOrg(QStringLiteral("u-me")); },
            .onBack = {},
        });
        auto* page = new GroupsPage(*f.deps, f.window.get());
        page->resize(f.window->size());
        f.window->show();
        QWidget* empty = nullptr;
        // The assignment inside the check is repeated on each try and leaves the widget found in
        // empty for the lines below.
        QTRY_VERIFY((empty = page->findChild<QWidget*>(QStringLiteral("groupsNoOrganization"))));
        QVERIFY(visibleTexts(empty).contains(QStringLiteral("Aucune organisation active")));
        QVERIFY(empty->findChildren<QAbstractButton*>().isEmpty());
        // Read once the empty state is up, when the page has already settled on what to show.
        QVERIFY(f.groups.service.requestsTo("GET", QStringLiteral("/api/v1/organizations/:org/groups")).isEmpty());
    }

    void formValidation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("blanks") << "   " << "Le nom est obligatoire.";
        // The two sides of the limit: 256 characters are refused, 255 are accepted.
        QTest::newRow("256 characters") << QString(256, u'n') << "Le nom est trop long (255 max).";
        QTest::newRow("255 characters") << QString(255, u'n') << "";
    }

    // A refused name keeps the dialog open with its message until the user types again.
    void formValidation()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        PagesFixture f;
        QVERIFY(f.start());
        f.groups.organizations->setMembership(kGroupsOrg, "OWNER");
        GroupsListView* list = f.loadedList(f.openPage());
        QVERIFY(list);
        list->findChild<QAbstractButton*>("groupsAdd")->click();
        AppDialog* dialog = f.openDialog();
        QVERIFY(dialog);
        auto* field = dialog->findChild<AppTextField*>("groupFormName");
        // The name is trimmed before it is measured. With two spaces on each side, the 255
        // characters become 259 in the field and still pass, while the three blanks become seven
        // and count as empty.
        field->setText("  " + name + "  ");
        f.dialogButton(dialog, "Créer")->click();
        // An empty error marks the row whose name is accepted: the dialog closes and the group
        // joins the list.
        if (error.isEmpty()) {
            QTRY_VERIFY(!f.window->findChild<AppDialog*>());
            QTRY_COMPARE(list->groups().as<GroupListLoaded>()->groups.size(), 1);
            // The body holds the trimmed name and nothing else, so a description left blank is not
            // sent at all.
            QCOMPARE(f.groups.service.lastRequest().jsonObject(), (QJsonObject { { "name", name } }));
            return;
        }
        auto* supporting = field->findChild<QLabel*>("supportingText");
        QCOMPARE(supporting->text(), error);
        QVERIFY(f.window->findChild<AppDialog*>());
        // The message goes because the text changed, not because it became valid: the long name
        // now has 257 characters and would be refused again.
        field->setText(name + "x");
        QVERIFY(supporting->text() != error);
        f.dialogButton(dialog, "Annuler")->click();
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());
        // Covers both ways out: neither the refused name nor the cancelled dialog reached the
        // service.
        QCOMPARE(f.groups.service.requestsTo("POST", "/api/v1/organizations/:org/groups").size(), 0);
    }

    // The confirmation names the group and its member count; "Annuler" sends nothing.
    void deletionAsksWithTheCount()
    {
        PagesFixture f;
        QVERIFY(f.start());
        f.groups.organizations->setMembership(kGroupsOrg, "ADMIN");
        // Five members, so that the count in the message can be told from a default of zero or
        // one.
        const QString id = f.groups.groups->addGroup(kGroupsOrg, "Finance", {}, QJsonArray { "a", "b", "c", "d", "e" });
        GroupsListView* list = f.loadedList(f.openPage());
        QVERIFY(list);
        // Triggers the menu entry directly, without opening the menu. The menu is looked up at
        // each call, and with a single group seeded the first one found is the right one.
        const auto deleteFromMenu = [&] {
            auto* actions = list->findChild<QMenu*>("groupCardMenu");
            for (QAction* action : actions->actions()) {
                if (action->text() == QStringLiteral("Supprimer"))
                    action->trigger();
            }
        };
        deleteFromMenu();
        AppDialog* dialog = f.openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel*>("dialogMessage")->text(),
            QStringLiteral("Le groupe « Finance » et ses 5 membre(s) seront dissociés. Cette action est irréversible."));
        f.dialogButton(dialog, "Annuler")->click();
        // The first dialog has to be gone before the menu is used again, or openDialog() could
        // return it in place of the new one.
        QTRY_VERIFY(!f.window->findChild<AppDialog*>());
        QCOMPARE(f.groups.service.requestsTo("DELETE", "/api/v1/organizations/:org/groups/:group").size(), 0);

        deleteFromMenu();
        dialog = f.openDialog();
        f.dialogButton(dialog, "Supprimer")->click();
        // The state is tested before it is read, because a poll may fall on one that is not
        // loaded.
        QTRY_VERIFY(list->groups().as<GroupListLoaded>() && list->groups().as<GroupListLoaded>()->groups.isEmpty());
        // The fake gives an empty object for a group it no longer has, which shows that the
        // deletion reached the service and not just the list.
        QVERIFY(f.groups.groups->group(kGroupsOrg, id).isEmpty());
    }

    // A long press opens the menu of a group card, or of a member row for a manager, at
    // the window's top-left corner; the release that ends the hold opens nothing.
    void longPressOpensTheMenuAtTheWindowCorner_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("memberRow"); // else a group card
        QTest::addColumn<QString>("lastEntry");
        // The last entry tells the roles apart: a reader's menu ends with opening the group, a
        // manager's goes on to the deletion.
        QTest::newRow("group card, member") << "MEMBER" << false << "Ouvrir";
        QTest::newRow("group card, manager") << "ADMIN" << false << "Supprimer";
        QTest::newRow("member row, manager") << "OWNER" << true << "Retirer du groupe";
    }
    void longPressOpensTheMenuAtTheWindowCorner()
    {
        QFETCH(QString, role);
        QFETCH(bool, memberRow);
        QFETCH(QString, lastEntry);
        PagesFixture f;
        QVERIFY(f.start());
        f.groups.organizations->setMembership(kGroupsOrg, role);
        // One member, so the detail page has a row to hold.
        const QString id = f.groups.groups->addGroup(kGroupsOrg, "Finance", {}, QJsonArray { "u-ana" });
        GroupsListView* list = f.loadedList(f.openPage());
        QVERIFY(list);
        QWidget* held = nullptr;
        GroupDetailPage* detail = nullptr;
        if (memberRow) {
            detail = f.openGroup(list, id);
            QVERIFY(detail);
            // Rows come with the members, so the search is repeated until one exists.
            QTRY_VERIFY((held = detail->findChild<QWidget*>("groupMemberRow")));
        } else {
            // The press lands on the label inside the card, so the hold has to be noticed through
            // a child widget.
            held = list->findChild<QLabel*>("groupCardName");
        }
        QVERIFY(held);
        const QPoint at = held->rect().center();
        // No release follows yet: the wait below runs the event loop with the button down, which
        // lets the time of a long press pass.
        QTest::mousePress(held, Qt::LeftButton, {}, at);
        ActionMenuPopup* popup = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (popup = f.window->findChild<ActionMenuPopup*>()) && popup->isVisible(); }));
        QTest::mouseRelease(held, Qt::LeftButton, {}, at);
        // Lets whatever the release set off take place, so the checks that nothing opened or
        // closed are made after it.
        QCoreApplication::processEvents();
        // The corner expected is worked out by placeCard() from the point (0, 0), so the test
        // follows the placement rule instead of fixed coordinates.
        QCOMPARE(popup->findChild<QWidget*>("menuCard")->geometry().topLeft(),
            ActionMenuPopup::placeCard(ActionMenuPopup::Kind::Item, QPoint(0, 0), f.window->size(), std::nullopt).topLeft());
        QStringList labels;
        for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>("menuEntry")) {
            // Hidden entries are skipped, so that last() is the last one a user can see.
            if (!entry->isHidden())
                labels.append(entry->text());
        }
        QCOMPARE(labels.last(), lastEntry);
        // The release must not close the menu it opened, nor count as a click that opens the
        // group.
        QVERIFY(popup->isVisible());
        if (!memberRow)
            QVERIFY(!list->findChild<GroupDetailPage*>());
    }

    // A refused deletion is told by the error snackbar: the presenter's title for the
    // kind of failure, the service's sentence below it; the group stays.
    void aRefusedDeletionShowsTheTitleAndTheServicesSentence()
    {
        PagesFixture f;
        QVERIFY(f.start());
        f.groups.organizations->setMembership(kGroupsOrg, "ADMIN");
        f.groups.groups->addGroup(kGroupsOrg, "Finance");
        GroupsListView* list = f.loadedList(f.openPage());
        QVERIFY(list);
        // The status 409 selects the title about a conflict, while the sentence is passed on
        // unchanged as the detail. Armed once the list is loaded, it meets the deletion.
        f.groups.groups->refuseNextChange(FakeResponse::error(409, QStringLiteral("Groupe utilisé par des partages.")));
        for (QAction* action : list->findChild<QMenu*>("groupCardMenu")->actions()) {
            if (action->text() == QStringLiteral("Supprimer"))
                action->trigger();
        }
        AppDialog* dialog = f.openDialog();
        QVERIFY(dialog);
        f.dialogButton(dialog, "Supprimer")->click();
        // The dialog is confirmed before the service answers, so the snackbar comes later and has
        // to be waited for.
        QVERIFY(QTest::qWaitFor([&] { return ErrorSnackbar::current(list) != nullptr; }));
        ErrorSnackbar* bar = ErrorSnackbar::current(list);
        QCOMPARE(bar->findChild<QLabel*>("snackbarTitle")->text(), QStringLiteral("Cette opération entre en conflit avec l'état actuel."));
        QCOMPARE(bar->findChild<QLabel*>("snackbarDetail")->text(), QStringLiteral("Groupe utilisé par des partages."));
        // The group is not taken out of the list ahead of the answer, or is put back: either way a
        // refusal leaves one.
        QCOMPARE(list->groups().as<GroupListLoaded>()->groups.size(), 1);
    }

    // A user found by name joins at the end; the header's count is the service's.
    void addingAMemberFromTheSearch()
    {
        PagesFixture f;
        QVERIFY(f.start());
        f.groups.organizations->setMembership(kGroupsOrg, "OWNER");
        // Gives the organization a name for "u-ana", who is in the group from the start.
        f.groups.organizations->addMember(kGroupsOrg, "u-ana", "MEMBER", "Ana", "Lima", "ana@k.fr");
        // "Ana" occurs in the three display names, "Equipe Analyse" included, so the text alone
        // excludes none of them. What leaves a single result is the page's own filter on members
        // and on type.
        f.shares->addRecipient({ { "id", "u-ana" }, { "type", "USER" }, { "displayName", "Ana Lima" }, { "email", "ana@k.fr" } });
        f.shares->addRecipient({ { "id", "u-anb" }, { "type", "USER" }, { "displayName", "Anabel Roy" }, { "email", "anabel@k.fr" } });
        f.shares->addRecipient({ { "id", "g-an" }, { "type", "GROUP" }, { "displayName", "Equipe Analyse" } });
        const QString id = f.groups.groups->addGroup(kGroupsOrg, "Finance", {}, QJsonArray { "u-ana" });
        GroupsListView* list = f.loadedList(f.openPage());
        QVERIFY(list);
        GroupDetailPage* detail = f.openGroup(list, id);
        QVERIFY(detail);

        auto* field = detail->findChild<AppTextField*>("groupAddMember");
        // The search exists by now: opening the group as an owner created it, and with it the
        // timer behind f.debounce.
        field->setText("a");
        QVERIFY(!f.debounce->pending()); // one character: no search
        field->setText("Ana");
        // Ends the typing delay at once, so the test does not depend on real time.
        f.debounce->fire();
        QTRY_VERIFY(detail->search()->is<RecipientSearchLoaded>());
        // Neither the member already in nor the group is offered.
        const QList<QToolButton*> results = detail->findChildren<QToolButton*>("groupSearchResult");
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first()->property("userId").toString(), QStringLiteral("u-anb"));

        // Return adds the person found, as a click does.
        QTest::keyClick(results.first(), Qt::Key_Return);
        // The count is the last thing to wait for: "u-ana" and the person added make 2. The checks
        // below then read the result without polling.
        QTRY_COMPARE(detail->detail().state().group.memberCount, qint64(2));
        QCOMPARE(detail->members().as<GroupMembersLoaded>()->members.last().id, QStringLiteral("u-anb"));
        // A successful addition empties the field and its results, leaving it ready for the next
        // name.
        QVERIFY(field->text().isEmpty());
        QVERIFY(detail->findChildren<QToolButton*>("groupSearchResult").isEmpty());
        QCOMPARE(detail->findChild<QLabel*>("groupMemberCountText")->text(), QStringLiteral("2 membre(s)"));
        // The list shows the new count once back.
        QCOMPARE(list->groups().as<GroupListLoaded>()->groups.first().memberCount, qint64(2));
    }

    // A member reads the group; below 600 pixels the identity goes under the name.
    void aMemberReadsTheGroupInACompactLayout()
    {
        PagesFixture f;
        QVERIFY(f.start());
        f.groups.organizations->setMembership(kGroupsOrg, "MEMBER");
        // The organization is given no member with this id, so the row has no name to show. It
        // falls back on the id, cut to its first 8 and last 4 characters: "abcdefgh…5678".
        const QString id = f.groups.groups->addGroup(kGroupsOrg, "Finance", {}, QJsonArray { "abcdefgh12345678" });
        // Done before openPage(), which copies the window's size to the page: 520 is under the
        // limit of 600.
        f.window->resize(520, 700);
        GroupsListView* list = f.loadedList(f.openPage());
        QVERIFY(list);
        GroupDetailPage* detail = f.openGroup(list, id);
        QVERIFY(detail);
        QTRY_VERIFY(detail->findChild<QWidget*>("groupMemberRow"));
        // A reader's page is built without these controls, so a search by name must find none. The
        // name is passed as the message, to tell which one was there.
        for (const char* control : { "groupDetailActions", "groupEdit", "groupDelete", "groupAddMember", "groupMemberRemove" })
            QVERIFY2(!detail->findChild<QWidget*>(control), control);
        // The heading belongs to the wide layout, where the identity has a column of its own.
        QVERIFY(!detail->findChild<QLabel*>("groupIdentityHeading"));
        // Label and identity under it.
        QTRY_COMPARE(visibleTexts(detail).count(QStringLiteral("abcdefgh…5678")), 2);

        // The arrow holds the focus when it is clicked, so the page closes with the focused widget
        // inside it.
        detail->findChild<QWidget*>("pageBack")->setFocus();
        QTest::mouseClick(detail->findChild<QAbstractButton*>("pageBack"), Qt::LeftButton);
        QTRY_VERIFY(!list->findChild<GroupDetailPage*>());
        // The list is loaded again on the way back, so its state may pass through loading first.
        QTRY_VERIFY(list->groups().is<GroupListLoaded>());
    }

    // A group opened with the mouse gives the focus to the page, whose keys scroll it,
    // rather than to a ringed back arrow or to its scroll area; opened from the keyboard,
    // the focus is on the back arrow, whose ring shows where it is. The scroll bar shows
    // only when the column is taller than the page.
    void openingAGroupPlacesTheFocus_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("mouse") << false;
        QTest::newRow("keyboard") << true;
    }

    void openingAGroupPlacesTheFocus()
    {
        QFETCH(bool, keyboard);
        PagesFixture f;
        QVERIFY(f.start());
        f.groups.groups->addGroup(kGroupsOrg, "Finance", {}, QJsonArray { "abcdefgh12345678" });
        GroupsListView* list = f.loadedList(f.openPage());
        QVERIFY(list);
        // Without an active window the application has no focus widget, and the focus checks would
        // compare with null.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        auto* card = list->findChild<AppCard*>(QStringLiteral("groupCard"));
        QVERIFY(card);
        if (keyboard) {
            // The tab reason marks the focus as set from the keyboard, as when a user moves to the
            // card with Tab.
            card->setFocus(Qt::TabFocusReason);
            QTest::keyClick(card, Qt::Key_Return);
        } else {
            QTest::mouseClick(card, Qt::LeftButton);
        }
        GroupDetailPage* detail = list->findChild<GroupDetailPage*>();
        QVERIFY(detail);
        // The rows add to the height of the column, so they have to be there before the scroll bar
        // is judged.
        QTRY_VERIFY(detail->findChild<QWidget*>(QStringLiteral("groupMemberRow")));
        auto* back = detail->findChild<QWidget*>(QStringLiteral("pageBack"));
        auto* scroll = detail->findChild<QScrollArea*>(QStringLiteral("groupDetailScroll"));
        QVERIFY(back && scroll);
        QCOMPARE(QApplication::focusWidget(), keyboard ? back : static_cast<QWidget*>(detail));
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        // The page is resized, not the window, since no layout ties them. At 220 pixels the column
        // no longer fits and the bar has to appear.
        f.window->findChild<GroupsPage*>()->resize(900, 220);
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        // After the mouse the page itself holds the focus, so the keys are sent to it and not to
        // the scroll area, and must still move the column.
        if (!keyboard) {
            QTest::keyClick(detail, Qt::Key_PageDown);
            QVERIFY(scroll->verticalScrollBar()->value() > 0);
            QTest::keyClick(detail, Qt::Key_Home);
            QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        }
        // A press on the column leaves no scroll area holding the focus.
        QTest::mouseClick(scroll->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        // Having no focus widget passes as well, because qobject_cast gives null for null.
        QVERIFY(!qobject_cast<QAbstractScrollArea*>(QApplication::focusWidget()));
    }

    // Back from a group, the list shown again takes the focus: the group's card when the
    // keyboard opened it, still once the list is reloaded and its cards made again; the
    // list itself after the mouse. Never a scroll area, nor a widget being hidden.
    void backFromAGroupReturnsTheFocus_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("mouse, back arrow") << false;
        QTest::newRow("keyboard, Escape") << true;
    }

    void backFromAGroupReturnsTheFocus()
    {
        QFETCH(bool, keyboard);
        PagesFixture f;
        QVERIFY(f.start());
        f.groups.groups->addGroup(kGroupsOrg, "Finance", {}, QJsonArray { "abcdefgh12345678" });
        // The group opened is the second by name, so a focus that simply went to the first card
        // would fail the test.
        const QString id = f.groups.groups->addGroup(kGroupsOrg, "Ventes", {}, QJsonArray { "abcdefgh12345678" });
        GroupsListView* list = f.loadedList(f.openPage());
        QVERIFY(list);
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        AppCard* card = nullptr;
        // Cards are told apart by the id they carry, not by their position.
        for (AppCard* each : list->findChildren<AppCard*>(QStringLiteral("groupCard"))) {
            if (each->property("groupId").toString() == id)
                card = each;
        }
        QVERIFY(card);
        if (keyboard) {
            card->setFocus(Qt::TabFocusReason);
            QTest::keyClick(card, Qt::Key_Return);
        } else {
            QTest::mouseClick(card, Qt::LeftButton);
        }
        GroupDetailPage* detail = list->findChild<GroupDetailPage*>();
        QVERIFY(detail);
        QTRY_VERIFY(detail->findChild<QWidget*>(QStringLiteral("groupMemberRow")));
        // Escape goes to whichever widget has the focus, as a real key would, and has to take
        // effect from there.
        if (keyboard)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(detail->findChild<QAbstractButton*>("pageBack"), Qt::LeftButton);
        QTRY_VERIFY(!list->findChild<GroupDetailPage*>());
        QTRY_VERIFY(list->groups().is<GroupListLoaded>());
        // Runs the event loop a little longer, so that focus changes and deletions still queued
        // after the reload are done before the focus is read.
        QTest::qWait(50);
        QWidget* focused = QApplication::focusWidget();
        // A widget on its way out could still hold the focus, hence the check that it is visible.
        QVERIFY(focused && focused->isVisible());
        QVERIFY(!qobject_cast<QAbstractScrollArea*>(focused));
        if (keyboard) {
            QCOMPARE(focused->objectName(), QStringLiteral("groupCard"));
            // Compared by id and not with card: the reload makes the cards again, and card may
            // point to a deleted one by now.
            QCOMPARE(focused->property("groupId").toString(), id);
        } else {
            QCOMPARE(focused, static_cast<QWidget*>(list));
        }
    }

    void consoleGate_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("tenant administrator") << true << QStringList { "TENANT_ADMIN" } << true;
        // This role is enough alone, without the tenant one.
        QTest::newRow("super administrator only") << true << QStringList { "SUPER_ADMIN" } << true;
        QTest::newRow("no role") << true << QStringList { "USER" } << false;
        // The role is set, but restoreSession() returns no user when signedIn is false, so the
        // role never reaches the session.
        QTest::newRow("not authenticated") << false << QStringList { "TENANT_ADMIN" } << false;
    }

    void consoleGate()
    {
        QFETCH(bool, signedIn);
        QFETCH(QStringList, roles);
        QFETCH(bool, admitted);
        PagesFixture f;
        QVERIFY(f.start(signedIn, roles));
        QHash<AdminSection, AdminPageFactory> pages;
        // A single section is registered, which is why an admitted user is expected to see exactly
        // one row.
        pages.insert(AdminSection::groups, [](std::function<void()>) { return new QWidget; });
        // With onBack empty the console has nowhere to go back to, so it shows no arrow; the next
        // test passes one and expects it.
        AdminHomePage console(AdminHomeDependencies { .session = *f.session, .pages = pages, .onBack = {} });
        AppL10n::provide(&console, QStringLiteral("fr"));
        QCOMPARE(console.findChildren<AppListTile*>("adminSection").size(), admitted ? 1 : 0);
        const QStringList texts = visibleTexts(&console);
        QCOMPARE(texts.contains("Accès refusé"), !admitted);
        // The list is searched for a whole text, so "Administration tenant" does not pass for
        // "Administration": the two titles stay distinct.
        QCOMPARE(texts.contains(admitted ? "Administration tenant" : "Administration"), true);
        QVERIFY(!console.findChild<QWidget*>("pageBack")); // first page: no way back
    }

    // Rows 8 and 9 follow the language; the others stay French. A section opens over the
    // console and its back returns to it.
    void consoleRowsAndSections()
    {
        for (const QString& locale : { QStringLiteral("en"), QStringLiteral("fr") }) {
            PagesFixture f;
            QVERIFY(f.start(true, { "TENANT_ADMIN" }));
            // The console lives under a host with the language tested, as the fixture's own window
            // stays in French.
            QWidget host;
            AppL10n::provide(&host, locale);
            QHash<AdminSection, AdminPageFactory> pages;
            // Filled by the factory whenever a section opens, then called by the test in place of
            // the section's own arrow.
            std::function<void()> backFromSection;
            // A QHash keeps no order, so the fixed places checked below are decided by the
            // console, not by this loop.
            for (AdminSection section : { AdminSection::groups, AdminSection::organizationQuota, AdminSection::sharingPolicies }) {
                pages.insert(section, [&backFromSection](std::function<void()> back) {
                    backFromSection = back;
                    auto* page = new QWidget;
                    page->setObjectName("sectionPage");
                    return page;
                });
            }
            auto* console = new AdminHomePage(AdminHomeDependencies { .session = *f.session, .pages = pages, .onBack = [] {} }, &host);
            QStringList titles;
            for (AppListTile* tile : console->findChildren<AppListTile*>("adminSection"))
                titles.append(visibleTexts(tile).join(" | "));
            const bool english = locale == u"en";
            QCOMPARE(titles.size(), 3);
            QVERIFY(titles.at(0).contains("Groupes"));
            QVERIFY(titles.at(1).contains(english ? "Organization storage" : "Stockage de l'organisation"));
            QVERIFY(titles.at(1).contains(english ? "Quota assigned by your plan + storage breakdown"
                                                  : "Quota attribué par l'offre + répartition du stockage"));
            QVERIFY(titles.at(2).contains(english ? "Sharing policies" : "Politiques de partage"));
            QVERIFY(titles.at(2).contains(english ? "Public link and resharing rules" : "Règles des liens publics et du repartage"));
            QVERIFY(console->findChild<QWidget*>("pageBack"));

            // The section page is created during the call, so it can be looked up without waiting.
            console->open(AdminSection::groups);
            QWidget* section = console->findChild<QWidget*>("sectionPage");
            QVERIFY(section && section->isVisibleTo(console));
            backFromSection();
            // The page may be deleted later than the call that leaves it, so its absence is
            // polled.
            QTRY_VERIFY(!console->findChild<QWidget*>("sectionPage"));
            QVERIFY(console->findChild<QWidget*>("adminConsole")->isVisibleTo(console));

            // The keys leave a section as its arrow does; on the console they are left to
            // whatever hosts it.
            QVERIFY(!console->goBack());
            // Both keys are sent to the console and not to the section, and the section is opened
            // again for each.
            for (const auto& [key, modifiers] : { std::pair { Qt::Key_Escape, Qt::NoModifier },
                     std::pair { Qt::Key_Left, Qt::AltModifier } }) {
                console->open(AdminSection::sharingPolicies);
                QVERIFY(console->findChild<QWidget*>("sectionPage"));
                QTest::keyClick(console, key, modifiers);
                QTRY_VERIFY(!console->findChild<QWidget*>("sectionPage"));
            }
            console->open(AdminSection::groups);
            // The result tells whether there was a section to leave: true here, false above on the
            // bare console.
            QVERIFY(console->goBack());
            QTRY_VERIFY(!console->findChild<QWidget*>("sectionPage"));
        }
    }
};

KORVANE_TEST(GroupsPagesTest)
#include "groups_pages_test.moc"
