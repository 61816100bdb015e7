/*
 * Runs the organization page, its dialogs and the invitation acceptance page as real widgets over
 * a fake service, a fake session and a fixed clock. PageFixture builds the client stack, the
 * session and a parent window; a test then opens a page, finds controls by object name, acts on
 * them and waits for the state, the request or the message that follows. Table rows are replaced
 * when the list changes and the old ones are deleted later, so tests go through rowOf() and
 * settleOrgPage() and look widgets up again instead of keeping pointers. The expected texts are
 * French because the fixture gives the window that language.
 */
#include "auth_session/auth_cubit.h"
#include "core/common/clock.h"
#include "design_system/controls/app_button.h"
#include "design_system/support/keyboard_focus.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_view.h"
#include "error_views/error_snackbar.h"
#include "features/files/presentation/action_menu_popup.h"
#include "features/organizations/application/invitation_acceptance_cubit.h"
#include "features/organizations/application/org_members_cubit.h"
#include "features/organizations/data/organization_remote_datasource.h"
#include "features/organizations/data/organization_repository_impl.h"
#include "features/organizations/presentation/invitation_acceptance_page.h"
#include "features/organizations/presentation/invite_member_dialog.h"
#include "features/organizations/presentation/organization_page.h"
#include "l10n/app_l10n.h"
#include "services/auth/auth_repository.h"
#include "services/network/http_client.h"
#include "support/fake_organizations.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QEvent>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QAbstractButton>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QMap>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

const QString kPageOrg = QStringLiteral("org-1");

// A session source without any network: it either restores one fixed user or none. The members are
// coroutines that finish without waiting.
class OrgSessionRepository : public AuthRepository {
public:
    // Read when the session is restored, so it has to be set before AuthCubit::bootstrap() runs.
    bool signedIn = true;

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

    static AuthUser user()
    {
        AuthUser user;
        // The same id as the "u-me" row that openOrganization() adds; this is what makes that row
        // the user's own.
        user.sub = QStringLiteral("u-me");
        return user;
    }
};

// Stands still at noon on 10 May 2026, so an invitation that ran out on 9 May is expired and one
// valid until 1 June is not, whatever day the tests run.
class FixedOrgClock : public Clock {
public:
    QDateTime nowUtc() const override { return QDateTime(QDate(2026, 5, 10), QTime(12, 0), Qt::UTC); }
};

// The id is taken by value: a coroutine copies its parameters into its frame, while a reference
// could outlive what it points to. An empty id means that no organization is active.
QCoro::Task<std::optional<QString>> orgIdOf(QString id)
{
    co_return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// The window, which owns the pages, is declared after the session, the repository and the clock
// they refer to, so it is destroyed before them.
struct PageFixture {
    FakeService service { FakeService::Tls };
    std::unique_ptr<FakeOrganizations> fake;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<OrganizationRemoteDatasource> remote;
    std::unique_ptr<OrganizationRepositoryImpl> repository;
    OrgSessionRepository sessionRepository;
    std::unique_ptr<AuthCubit> session;
    FixedOrgClock clock;
    std::unique_ptr<QWidget> window;
    // Handed to the page by openOrganization(), so a test that wants another base must set it
    // before that call.
    QString publicShareBase = QStringLiteral("https://share.example.org/");

    // Builds everything but the page. On false the pointers are null, so the result has to be
    // checked first.
    bool start(bool signedIn = true)
    {
        if (!service.start())
            return false;
        fake = std::make_unique<FakeOrganizations>(service);
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<OrganizationRemoteDatasource>(*client);
        repository = std::make_unique<OrganizationRepositoryImpl>(*remote);
        sessionRepository.signedIn = signedIn;
        session = std::make_unique<AuthCubit>(sessionRepository);
        // Restores the session, or finds none, before any page exists, so a page starts with the
        // session already decided.
        runTask(session->bootstrap());
        window = std::make_unique<QWidget>();
        // Set on the window before a page is created, so that the widgets below it find the French
        // texts.
        AppL10n::provide(window.get(), QStringLiteral("fr"));
        return true;
    }

    // The organization page for `role`, with `others` members beside the owner and the user.
    OrganizationView* openOrganization(const QString& role, int others = 1, int width = 900, QString active = kPageOrg)
    {
        // The role is given twice: the membership is what tells the user's own role, the member
        // row is what the table shows. They have to agree.
        fake->setMembership(kPageOrg, role);
        fake->addMember(kPageOrg, QStringLiteral("u-owner"), QStringLiteral("OWNER"), QStringLiteral("Olga"),
            QStringLiteral("Owner"), QStringLiteral("olga@example.org"));
        fake->addMember(kPageOrg, QStringLiteral("u-me"), role, QStringLiteral("Moi"));
        // The table ends up with others + 2 rows: the owner, the user, then "u-0", "u-1" and so
        // on, all of them viewers.
        for (int i = 0; i < others; ++i)
            fake->addMember(kPageOrg, QStringLiteral("u-%1").arg(i), QStringLiteral("VIEWER"), QStringLiteral("Membre %1").arg(i));
        window->resize(width, 700);
        // The window is the parent and deletes the page. The lambda copies the active id because
        // the page calls it after this function's parameters may be gone.
        auto* page = new OrganizationPage(OrganizationPageDependencies {
                                              .session = *session,
                                              .repository = *repository,
                                              .activeOrganizationId = [active] { return orgIdOf(active); },
                                              .publicShareBase = publicShareBase,
                                              .onBack = {},
                                          },
            window.get());
        page->resize(width, 700);
        window->show();
        // The view and its list arrive asynchronously. A null result means that the wait ran out,
        // so callers check it before going on.
        if (!waitUntil([page] { return page->view() && page->view()->members().is<OrgMembersLoaded>(); }))
            return nullptr;
        // Lets the pending layout and show events through before a test looks at the rows.
        QApplication::processEvents();
        return page->view();
    }

    QWidget* rowOf(OrganizationView* view, const QString& userId) const
    {
        // Replaced rows wait for their deferred deletion and would still be found by name, so they
        // are cleared out first. For the same reason a returned row is good only until the next
        // rebuild; null means that the member has no row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* row : view->findChildren<QWidget*>(QStringLiteral("organizationRow"))) {
            if (row->property("userId").toString() == userId)
                return row;
        }
        return nullptr;
    }

    // Waits for a dialog to appear under the window and gives null when none comes in time.
    AppDialog* openDialog() const
    {
        AppDialog* dialog = nullptr;
        waitUntil([&] {
            dialog = window->findChild<AppDialog*>();
            return dialog != nullptr;
        });
        return dialog;
    }
};

// The messages of the toasts shown over `window`, oldest first.
QStringList snackbarTexts(QWidget* window)
{
    QStringList messages;
    for (ToastView* toast : KorvaToast::of(window)->active())
        messages.append(toast->spec().message);
    return messages;
}

// Replaced rows and panels go, and new ones show, at the next turn of the event loop.
void settleOrgPage()
{
    // Deferred deletions have to be sent explicitly: processEvents() on its own does not deliver
    // them when no event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Asks whether the widget would show if root did, so it works without regard to the window's own
// state. A widget that does not exist counts as not visible, just like a hidden one.
bool visibleIn(const QWidget* root, const QString& name)
{
    settleOrgPage();
    const auto* widget = root->findChild<QWidget*>(name);
    return widget && widget->isVisibleTo(root);
}

} // namespace

// The organization page by role, its search and layout, the invitation dialogs and the
// acceptance page.
class OrganizationPagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The owner has no way to leave, the viewer nothing but that, and the administrator both
    // leaves and manages. ownerRowControls covers the role button and the exclusion of the owner's
    // row alike.
    void controlsFollowTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("invite");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<bool>("ownerRowControls");
        QTest::addColumn<bool>("memberRowControls");
        QTest::newRow("owner") << "OWNER" << true << false << true << true;
        QTest::newRow("admin") << "ADMIN" << true << true << true << true;
        QTest::newRow("viewer") << "VIEWER" << false << true << false << false;
    }

    // A manager changes every role, their own and the owner's included, with all four
    // roles offered, but never excludes themselves; the service decides.
    void controlsFollowTheRole()
    {
        QFETCH(QString, role);
        PageFixture f;
        QVERIFY(f.start());
        OrganizationView* view = f.openOrganization(role);
        QVERIFY(view);
        QTEST(visibleIn(view, QStringLiteral("organizationInvite")), "invite");
        QTEST(visibleIn(view, QStringLiteral("organizationActions")), "leave");
        QWidget* own = f.rowOf(view, QStringLiteral("u-me"));
        QVERIFY(own);
        // The role button stays in place for a viewer, disabled, whereas the exclusion button is
        // left out altogether.
        QCOMPARE(own->findChild<AppButton*>(QStringLiteral("organizationRole"))->isEnabled(), role != u"VIEWER");
        QVERIFY(!own->findChild<QWidget*>(QStringLiteral("organizationExclude")));
        QVERIFY(own->findChild<QLabel*>(QStringLiteral("organizationMemberName"))->text().endsWith(QStringLiteral(" (vous)")));
        QWidget* owner = f.rowOf(view, QStringLiteral("u-owner"));
        QTEST(owner->findChild<AppButton*>(QStringLiteral("organizationRole"))->isEnabled(), "ownerRowControls");
        QWidget* member = f.rowOf(view, QStringLiteral("u-0"));
        // The exclusion is tested by its presence: a row that may not be excluded has no such
        // button at all.
        QTEST(bool(member->findChild<QWidget*>(QStringLiteral("organizationExclude"))), "memberRowControls");
        QTEST(bool(owner->findChild<QWidget*>(QStringLiteral("organizationExclude"))), "ownerRowControls");
        // The menus are examined for managers alone, on three kinds of row: their own, the owner's
        // and an ordinary member's. For the owner the first two are different rows as well, since
        // "u-me" and "u-owner" are separate members.
        if (role != u"VIEWER") {
            for (QWidget* row : { own, owner, member }) {
                QMenu* menu = row->findChild<QMenu*>(QStringLiteral("organizationRoleMenu"));
                QVERIFY(menu);
                QStringList offered;
                for (const QAction* action : menu->actions())
                    offered.append(action->text());
                QCOMPARE(offered, (QStringList { "Propriétaire", "Administrateur", "Membre", "Lecteur" }));
            }
        }
    }

    // A secondary click on a row opens its menu: the roles it may take, then the exclusion,
    // last and in the colour of what cannot be undone; choosing it asks, as its button does.
    void rowMenuEndsWithTheExclusionMarkedDestructive()
    {
        PageFixture f;
        QVERIFY(f.start());
        OrganizationView* view = f.openOrganization(QStringLiteral("ADMIN"));
        QVERIFY(view);
        QWidget* row = f.rowOf(view, QStringLiteral("u-0"));
        QVERIFY(row);
        // A menu that runs its own loop would hold the test: it is closed after a while.
        QTimer::singleShot(3000, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        const QPoint at = row->rect().center();
        // Carries both the local and the screen position, as a real click would. The same event is
        // sent a second time further down.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, row->mapToGlobal(at));
        QApplication::sendEvent(row, &click);
        ActionMenuPopup* popup = nullptr;
        // The pointer is set inside the condition, so the wait ends when the popup both exists and
        // is visible.
        QVERIFY(waitUntil([&] { return (popup = f.window->findChild<ActionMenuPopup*>()) && popup->isVisible(); }));
        QList<QAbstractButton*> entries;
        for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
            // Hidden entries still turn up in findChildren, so they are left out to get the menu
            // as the user sees it.
            if (!entry->isHidden())
                entries.append(entry);
        }
        QStringList labels;
        for (const QAbstractButton* entry : std::as_const(entries))
            labels.append(entry->text());
        // Three roles, not four: "u-0" is already a viewer, and this menu leaves out the role
        // held, unlike the menu of the role button, which lists them all.
        QCOMPARE(labels,
            (QStringList { "Définir comme propriétaire", "Définir comme administrateur", "Définir comme membre",
                "Exclure de l'organisation" }));
        const QColor error = AppTheme::of(view).colors().error;
        // Draws the entry and looks for one pixel of exactly the error colour. Smoothed edges
        // blend with the background, but the solid part of a stroke keeps the plain colour, so a
        // single match is enough.
        const auto paintsInError = [&error](QAbstractButton* entry) {
            const QImage image = entry->grab().toImage();
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixelColor(x, y).rgb() == error.rgb())
                        return true;
                }
            }
            return false;
        };
        // Entries 0 and 2 are the first and last role, entry 3 the exclusion: the colour must set
        // the exclusion apart and not tint the whole menu.
        QVERIFY(!paintsInError(entries.at(0)));
        QVERIFY(!paintsInError(entries.at(2)));
        QVERIFY(paintsInError(entries.at(3)));
        // Escape closes it, the focus back in the row.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !f.window->findChild<ActionMenuPopup*>(); }));
        QVERIFY(row->isAncestorOf(QApplication::focusWidget()));

        // Escape has destroyed the first popup, so the menu is opened again, and the pointer and
        // the entries are collected anew.
        QApplication::sendEvent(row, &click);
        QVERIFY(waitUntil([&] { return (popup = f.window->findChild<ActionMenuPopup*>()) && popup->isVisible(); }));
        entries.clear();
        for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
            if (!entry->isHidden())
                entries.append(entry);
        }
        QTest::mouseClick(entries.at(3), Qt::LeftButton);
        AppDialog* confirm = f.openDialog();
        QVERIFY(confirm);
        // The entry leads to the confirmation and does not exclude by itself.
        QCOMPARE(confirm->variant(), AppDialogVariant::Destructive);
        // Closes the dialog with a refusal, so no exclusion follows and nothing is left open when
        // the fixture goes.
        confirm->done(false);
    }

    // A long press on a row opens the same menu at the window's top-left corner; the
    // release that ends the hold does nothing more.
    void longPressOnARowOpensItsMenuAtTheWindowCorner()
    {
        PageFixture f;
        QVERIFY(f.start());
        OrganizationView* view = f.openOrganization(QStringLiteral("ADMIN"));
        QVERIFY(view);
        QWidget* row = f.rowOf(view, QStringLiteral("u-0"));
        QVERIFY(row);
        const QPoint at = row->rect().center();
        // Pressed without a release: the wait below keeps the button down long enough for the hold
        // to count as a long press.
        QTest::mousePress(row, Qt::LeftButton, {}, at);
        ActionMenuPopup* popup = nullptr;
        QVERIFY(waitUntil([&] { return (popup = f.window->findChild<ActionMenuPopup*>()) && popup->isVisible(); }));
        // Released only once the popup is visible, since the test is about what this late release
        // does.
        QTest::mouseRelease(row, Qt::LeftButton, {}, at);
        const QRect card = popup->findChild<QWidget*>(QStringLiteral("menuCard"))->geometry();
        // The expected corner is computed by the popup's own placement function from point (0, 0),
        // so a change of its margins does not break the test.
        QCOMPARE(card.topLeft(),
            ActionMenuPopup::placeCard(ActionMenuPopup::Kind::Item, QPoint(0, 0), f.window->size(), std::nullopt).topLeft());
        QStringList labels;
        for (QAbstractButton* entry : popup->findChildren<QAbstractButton*>(QStringLiteral("menuEntry"))) {
            if (!entry->isHidden())
                labels.append(entry->text());
        }
        QCOMPARE(labels.last(), QStringLiteral("Exclure de l'organisation"));
        // If the release had reached the menu it would have closed it or chosen an entry; the
        // exclusion entry would have opened a dialog.
        QVERIFY(popup->isVisible());
        QVERIFY(!f.window->findChild<AppDialog*>());
    }

    // row is the member changed, chosen the menu text and told the message expected. The message
    // uses the full display name: "Olga Owner" has two parts, "Moi" just one.
    void roleChangesAreSentAtOnce_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("told");
        QTest::newRow("owner names another owner")
            << "OWNER" << "u-0" << "Propriétaire" << "Membre 0 est désormais propriétaire.";
        QTest::newRow("admin demotes the owner") << "ADMIN" << "u-owner" << "Membre" << "Olga Owner est désormais membre.";
        QTest::newRow("admin demotes themselves") << "ADMIN" << "u-me" << "Lecteur" << "Moi est désormais lecteur.";
    }

    // A role chosen is sent at once, without asking first, and told by a snackbar; the
    // page keeps the controls of the role it opened with, even after demoting oneself.
    void roleChangesAreSentAtOnce()
    {
        QFETCH(QString, role);
        QFETCH(QString, row);
        QFETCH(QString, chosen);
        PageFixture f;
        QVERIFY(f.start());
        // Two other members, so that "u-1" stays untouched in all three cases and can show
        // afterwards which controls the page still offers.
        OrganizationView* view = f.openOrganization(role, 2);
        QVERIFY(view);
        QMenu* menu = f.rowOf(view, row)->findChild<QMenu*>(QStringLiteral("organizationRoleMenu"));
        QVERIFY(menu);
        for (QAction* action : menu->actions()) {
            // Triggers the action directly; the menu belongs to the row and need not be open.
            if (action->text() == chosen)
                action->trigger();
        }
        const QString rolePath = QStringLiteral("/api/v1/organizations/:org/members/:user");
        // Either verb is accepted for the change, but the two counts must add up to one: a role
        // sent twice would fail.
        QVERIFY(waitUntil([&] {
            return f.service.requestsTo("PATCH", rolePath).size() + f.service.requestsTo("PUT", rolePath).size() == 1;
        }));
        // Checked once the request has been seen, so the change did leave without a confirmation.
        QVERIFY(!f.window->findChild<AppDialog*>());
        QVERIFY(waitUntil([&] { return !snackbarTexts(f.window.get()).isEmpty(); }));
        QTEST(snackbarTexts(f.window.get()).last(), "told");
        settleOrgPage();
        // Matters most in the last case, where the user is now a viewer: a page that followed the
        // new role would have lost the invite button and the controls of "u-1".
        QVERIFY(visibleIn(view, QStringLiteral("organizationInvite")));
        QWidget* member = f.rowOf(view, QStringLiteral("u-1"));
        QVERIFY(member);
        QVERIFY(member->findChild<QWidget*>(QStringLiteral("organizationExclude")));
        QVERIFY(member->findChild<AppButton*>(QStringLiteral("organizationRole"))->isEnabled());
    }

    // The search field depends on the total number of rows: 5 others + the owner + the user = 7
    // rows show none, 6 others make 8 and bring it in.
    void searchFromEightMembersAndCompactLayout()
    {
        PageFixture f;
        QVERIFY(f.start());
        OrganizationView* seven = f.openOrganization(QStringLiteral("ADMIN"), 5);
        QVERIFY(!visibleIn(seven, QStringLiteral("organizationSearch")));

        // A second fixture, because the member count is fixed when the page opens and the first
        // service already holds seven members.
        PageFixture g;
        QVERIFY(g.start());
        // A width of 560 instead of the default 900 brings the compact layout.
        OrganizationView* view = g.openOrganization(QStringLiteral("ADMIN"), 6, 560);
        QVERIFY(visibleIn(view, QStringLiteral("organizationSearch")));
        auto* field = view->findChild<AppTextField*>(QStringLiteral("organizationSearch"));
        // Typed in capitals with an accent: it must match the label "Propriétaire" whatever the
        // letter case, and the role is searched as well as the name. One row holds that role.
        field->setText(QStringLiteral("PROPRIÉTAIRE"));
        settleOrgPage();
        QList<QWidget*> rows = view->findChildren<QWidget*>(QStringLiteral("organizationRow"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()->property("userId").toString(), QStringLiteral("u-owner"));
        // Compact: the identity sits under the name, no "Identifiant" column.
        const QLabel* identity = rows.first()->findChild<QLabel*>(QStringLiteral("organizationMemberIdentity"));
        QCOMPARE(identity->text(), QStringLiteral("olga@example.org"));
        QCOMPARE(identity->parentWidget(), rows.first());
        // Goes through the hidden labels too, so the heading must be absent and not just out of
        // sight.
        for (const QLabel* heading : view->findChildren<QLabel*>())
            QVERIFY(heading->text() != QStringLiteral("Identifiant"));
        field->setText(QStringLiteral("personne"));
        QVERIFY(visibleIn(view, QStringLiteral("organizationNoResult")));
    }

    // The active id equals the user's own id, "u-me", which stands for the personal space and not
    // for an organization.
    void personalSpaceShowsNoOrganization()
    {
        PageFixture f;
        QVERIFY(f.start());
        f.window->resize(800, 600);
        auto* page = new OrganizationPage(OrganizationPageDependencies { .session = *f.session,
                                              .repository = *f.repository,
                                              .activeOrganizationId = [] { return orgIdOf(QStringLiteral("u-me")); },
                                              .publicShareBase = {},
                                              .onBack = {} },
            f.window.get());
        QVERIFY(waitUntil([page] { return page->findChild<QWidget*>(QStringLiteral("organizationNone")) != nullptr; }));
        // The case is settled from the two ids alone, without asking the service for anything.
        QVERIFY(f.service.requests().isEmpty());
    }

    // Leaving: the list loses the user's row; the controls stay those of the role the
    // page opened with.
    void leavingDropsOnlyTheOwnRow()
    {
        PageFixture f;
        QVERIFY(f.start());
        OrganizationView* view = f.openOrganization(QStringLiteral("ADMIN"));
        QVERIFY(view);
        // Triggers the action itself, without opening the menu that holds it.
        view->findChild<QAction*>(QStringLiteral("organizationLeave"))->trigger();
        AppDialog* confirm = f.openDialog();
        QVERIFY(confirm);
        // Accepts the confirmation; the request to leave follows from it.
        confirm->done(true);
        // The row goes after the service has answered and the table has been rebuilt, so each turn
        // of the wait settles the page and looks again.
        QVERIFY(waitUntil([&] {
            settleOrgPage();
            return !f.rowOf(view, QStringLiteral("u-me"));
        }));
        QVERIFY(visibleIn(view, QStringLiteral("organizationInvite")));
        QVERIFY(f.rowOf(view, QStringLiteral("u-0"))->findChild<QWidget*>(QStringLiteral("organizationExclude")));
    }

    void inviteValidatesThenShowsTheOneTimeLink()
    {
        PageFixture f;
        QVERIFY(f.start());
        OrganizationView* view = f.openOrganization(QStringLiteral("OWNER"));
        view->findChild<AppButton*>(QStringLiteral("organizationInvite"))->click();
        AppDialog* dialog = f.openDialog();
        QVERIFY(dialog);
        auto* field = dialog->findChild<AppTextField*>(QStringLiteral("inviteEmail"));
        auto* submit = dialog->findChild<AppButton*>(QStringLiteral("inviteSubmit"));
        // One case for each refusal: nothing typed, a domain without a dot, and a space inside the
        // address.
        const QStringList refused { QString(), QStringLiteral("zoe@example"), QStringLiteral("zo e@example.org") };
        for (const QString& text : refused) {
            field->setText(text);
            submit->click();
            // A refused address leaves the dialog open and sends nothing, so the same field can be
            // corrected and sent again below.
            QVERIFY(f.window->findChild<AppDialog*>());
            QVERIFY(f.service.requestsTo("POST", QStringLiteral("/api/v1/organizations/:org/invitations")).isEmpty());
        }
        QCOMPARE(InviteMemberDialog::emailError(QString()), QStringLiteral("Saisissez l'adresse e-mail de l'invité."));
        QCOMPARE(InviteMemberDialog::emailError(QStringLiteral("zoe@example")),
            QStringLiteral("Cette adresse e-mail semble incomplète."));
        // Index 2 is sent as VIEWER, as the request body shows below; index 0 is sent as ADMIN in
        // the keyboard test further down.
        dialog->findChild<QComboBox*>(QStringLiteral("inviteRole"))->setCurrentIndex(2);
        // The outer spaces are trimmed before the check and do not reach the request, unlike the
        // inner space refused above.
        field->setText(QStringLiteral("  zoe@example.org "));
        submit->click();

        QVERIFY(waitUntil([&] { return f.window->findChild<QPlainTextEdit*>(QStringLiteral("invitationLinkText")) != nullptr; }));
        const QList<RecordedRequest> sent = f.service.requestsTo("POST", QStringLiteral("/api/v1/organizations/:org/invitations"));
        // A total of one also confirms that the three refused attempts sent nothing late.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().jsonObject(), (QJsonObject { { "email", "zoe@example.org" }, { "role", "VIEWER" } }));
        // The base set in the fixture ends with a slash; the link must not double it.
        const QString link = QStringLiteral("https://share.example.org/invitations/invite-token-1");
        QCOMPARE(f.window->findChild<QPlainTextEdit*>(QStringLiteral("invitationLinkText"))->toPlainText(), link);
        f.window->findChild<AppButton*>(QStringLiteral("invitationLinkCopy"))->click();
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(copied->text(), link);
        // The hint tells clipboard managers that know it, such as KDE's, that the content is
        // secret and should stay out of their history, since the link lets its holder in.
        QVERIFY(copied->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
    }

    // The own row, without an exclusion button, keeps its columns under the headings and
    // in line with the other rows.
    void rowsKeepTheirColumnsWithoutAnExclusionButton()
    {
        PageFixture f;
        QVERIFY(f.start());
        // 1000 wide, for the layout with headings and a separate identity column.
        OrganizationView* view = f.openOrganization(QStringLiteral("OWNER"), 2, 1000);
        QVERIFY(view);
        settleOrgPage();
        // The cells have different parents, so their positions are compared only after being
        // brought into the coordinates of the view.
        const auto xOf = [view](const QWidget* widget) { return widget->mapTo(view, QPoint(0, 0)).x(); };
        QWidget* own = f.rowOf(view, QStringLiteral("u-me"));
        QWidget* other = f.rowOf(view, QStringLiteral("u-0"));
        QVERIFY(own && other);
        QVERIFY(!own->findChild<QWidget*>(QStringLiteral("organizationExclude")));
        QVERIFY(other->findChild<QWidget*>(QStringLiteral("organizationExclude")));
        for (const char* cell : { "organizationMemberName", "organizationMemberIdentity", "organizationRole" })
            QCOMPARE(xOf(own->findChild<QWidget*>(cell)), xOf(other->findChild<QWidget*>(cell)));
        QMap<QString, int> headings;
        // Labels inside the rows are found here too; those whose direct parent is the table are
        // the headings.
        for (const QLabel* label : view->findChild<QWidget*>(QStringLiteral("organizationTable"))->findChildren<QLabel*>()) {
            if (label->parentWidget()->objectName() == u"organizationTable")
                headings.insert(label->text(), xOf(label));
        }
        // A heading that is not in the map gives 0, so a renamed or missing column shows up as a
        // wrong position.
        QCOMPARE(headings.value(QStringLiteral("Nom")), xOf(own->findChild<QWidget*>("organizationMemberName")));
        QCOMPARE(headings.value(QStringLiteral("Identifiant")), xOf(own->findChild<QWidget*>("organizationMemberIdentity")));
        QCOMPARE(headings.value(QStringLiteral("Rôle")), xOf(own->findChild<QWidget*>("organizationRole")));
    }

    // The table is rebuilt on each change of the list: the keyboard keeps its place,
    // on the row now where it stood (the last when it stood on the last), never on the
    // back arrow or nowhere.
    void keyboardKeepsItsPlaceInTheTable_data()
    {
        QTest::addColumn<QString>("from"); // member, then the control held
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("to");
        // The rows stand as "u-0", "u-1", "u-2" at the end of the table: with "u-1" gone, "u-2"
        // moves into its place.
        QTest::newRow("exclusion: the next row takes the place")
            << "u-1/organizationExclude" << "exclude" << "u-2/organizationExclude";
        // Nothing comes after "u-2", so the focus falls back to "u-1", the new last row.
        QTest::newRow("exclusion of the last row") << "u-2/organizationExclude" << "exclude" << "u-1/organizationExclude";
        QTest::newRow("reload") << "u-1/organizationRole" << "reload" << "u-1/organizationRole";
        QTest::newRow("exclusion refused") << "u-1/organizationExclude" << "refuse" << "u-1/organizationExclude";
    }
    void keyboardKeepsItsPlaceInTheTable()
    {
        QFETCH(QString, from);
        QFETCH(QString, how);
        QFETCH(QString, to);
        PageFixture f;
        QVERIFY(f.start());
        OrganizationView* view = f.openOrganization(QStringLiteral("OWNER"), 3);
        QVERIFY(view);
        // Focus is given only inside an active window, so the checks on focusWidget() need this
        // wait.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        settleOrgPage();
        // Splits "u-1/organizationExclude" into the member and the control, and looks both up
        // afresh on each call because a rebuild replaces the widgets. Gives null when the row is
        // gone.
        const auto control = [&](const QString& place) -> QWidget* {
            QWidget* row = f.rowOf(view, place.section(u'/', 0, 0));
            return row ? row->findChild<QWidget*>(place.section(u'/', 1, 1)) : nullptr;
        };
        QWidget* start = control(from);
        QVERIFY(start);
        // The reason is what makes this count as reached from the keyboard; the last check of the
        // test relies on it.
        start->setFocus(Qt::TabFocusReason);
        if (how == u"refuse") {
            // The refusal goes through Return and the exclusion below through Space, so both keys
            // are shown to press the button.
            QTest::keyClick(start, Qt::Key_Return);
            AppDialog* confirm = f.openDialog();
            QVERIFY(confirm);
            confirm->done(false);
        } else if (how == u"exclude") {
            QTest::keyClick(start, Qt::Key_Space);
            AppDialog* confirm = f.openDialog();
            QVERIFY(confirm);
            confirm->done(true);
            const QString gone = from.section(u'/', 0, 0);
            // The row leaves when the service has accepted, not when the dialog closes.
            QVERIFY(waitUntil([&] { return !f.rowOf(view, gone); }));
        } else {
            auto* refresh = view->findChild<QAbstractButton*>(QStringLiteral("organizationRefresh"));
            refresh->click();
            // The loading state has to be seen first: the list is already loaded, so waiting for
            // the loaded state alone would end at once, before the rebuild.
            QVERIFY(waitUntil([&] { return view->members().is<OrgMembersLoading>(); }));
            QVERIFY(waitUntil([&] { return view->members().is<OrgMembersLoaded>(); }));
        }
        settleOrgPage();
        // Looked up after the rebuild; in the reload case it is a new widget in the same place,
        // not the one focused at the start.
        QWidget* expected = control(to);
        QVERIFY(expected);
        // On failure the message names the widget that holds the focus, or "none".
        QVERIFY2(QApplication::focusWidget() == expected,
            qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none")));
        // Reached from the keyboard, it still shows where the keyboard is.
        QVERIFY(KeyboardFocusRing::wasReachedByKeyboard(expected));
    }

    // A refused role change is told by the error snackbar: the presenter's title for the
    // kind of failure, the service's sentence below it.
    void aRefusedRoleChangeShowsTheTitleAndTheServicesSentence()
    {
        PageFixture f;
        QVERIFY(f.start());
        OrganizationView* view = f.openOrganization(QStringLiteral("OWNER"), 2);
        QVERIFY(view);
        // Set once the page is loaded, so the refusal meets the role change. It carries a sentence
        // but no code, so the title has to come from the 409 itself.
        f.fake->refuseNextChange(FakeResponse::error(409, QStringLiteral("Il doit rester un propriétaire.")));
        for (QAction* action : f.rowOf(view, QStringLiteral("u-0"))->findChild<QMenu*>(QStringLiteral("organizationRoleMenu"))->actions()) {
            if (action->text() == u"Propriétaire")
                action->trigger();
        }
        // The bar comes after the answer, so the pointer is taken once the wait has seen it.
        QVERIFY(waitUntil([&] { return ErrorSnackbar::current(view) != nullptr; }));
        ErrorSnackbar* bar = ErrorSnackbar::current(view);
        QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("snackbarTitle"))->text(),
            QStringLiteral("Cette opération entre en conflit avec l'état actuel."));
        QCOMPARE(bar->findChild<QLabel*>(QStringLiteral("snackbarDetail"))->text(), QStringLiteral("Il doit rester un propriétaire."));
    }

    // Every button of the page answers Return as a desktop button does: the menus open
    // under their button, the exclusion asks, the refresh reloads.
    void returnPressesThePageButtons_data()
    {
        QTest::addColumn<QString>("control"); // row member, then the control ("" for the bar)
        QTest::addColumn<QString>("opens");   // a menu's name, "confirm" or "reload"
        // An empty part before the slash means that the control belongs to the page's bar and not
        // to a row.
        QTest::newRow("refresh") << "/organizationRefresh" << "reload";
        QTest::newRow("organization actions") << "/organizationActions" << "organizationActionsMenu";
        QTest::newRow("role") << "u-0/organizationRole" << "organizationRoleMenu";
        QTest::newRow("exclusion") << "u-0/organizationExclude" << "confirm";
    }
    void returnPressesThePageButtons()
    {
        QFETCH(QString, control);
        QFETCH(QString, opens);
        PageFixture f;
        QVERIFY(f.start());
        OrganizationView* view = f.openOrganization(QStringLiteral("OWNER"));
        QVERIFY(view);
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        settleOrgPage();
        const QString member = control.section(u'/', 0, 0);
        // With no member named, the control is searched in the whole view; otherwise inside that
        // member's row, since the name is the same on all rows.
        QWidget* host = member.isEmpty() ? static_cast<QWidget*>(view) : f.rowOf(view, member);
        QVERIFY(host);
        auto* button = host->findChild<QAbstractButton*>(control.section(u'/', 1, 1));
        QVERIFY(button);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        if (opens == u"confirm") {
            AppDialog* confirm = f.openDialog();
            QVERIFY(confirm);
            // Refuses the exclusion: the key had to open the question, and the list should stay as
            // it is.
            confirm->done(false);
        } else if (opens == u"reload") {
            // Loading before loaded, for the same reason as in the reload case above: the loaded
            // state is also the starting state.
            QVERIFY(waitUntil([&] { return view->members().is<OrgMembersLoading>(); }));
            QVERIFY(waitUntil([&] { return view->members().is<OrgMembersLoaded>(); }));
        } else {
            // The menu is a child of its button, which keeps apart the role menus of the different
            // rows.
            auto* menu = button->findChild<QMenu*>(opens);
            QVERIFY(menu);
            // The menu may open after the key press has been handled, so its visibility is polled.
            QTRY_VERIFY(menu->isVisible());
            // Below its button, not over it.
            QVERIFY(menu->geometry().top() >= button->mapToGlobal(QPoint(0, button->height())).y() - 1);
            // An open menu takes the mouse and the keyboard, so it is closed before the fixture
            // goes.
            menu->close();
        }
    }

    // Enter on the role list sends the form as in the address field. Without the public
    // pages' address in the build, the dialog hands out the code, which the settings'
    // "Rejoindre une organisation" takes, not a link starting with "/".
    void invitationFromTheKeyboardAndItsLink_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("shown");
        QTest::newRow("public pages known") << "https://share.example.org/"
                                            << "https://share.example.org/invitations/invite-token-1";
        // With an empty base there is no link to build, so the bare token of the invitation is
        // shown and copied.
        QTest::newRow("no public pages") << "" << "invite-token-1";
    }
    void invitationFromTheKeyboardAndItsLink()
    {
        QFETCH(QString, base);
        QFETCH(QString, shown);
        PageFixture f;
        QVERIFY(f.start());
        // Has to come before openOrganization(), which passes the base on to the page.
        f.publicShareBase = base;
        OrganizationView* view = f.openOrganization(QStringLiteral("OWNER"));
        QVERIFY(view);
        view->findChild<AppButton*>(QStringLiteral("organizationInvite"))->click();
        AppDialog* dialog = f.openDialog();
        QVERIFY(dialog);
        dialog->findChild<AppTextField*>(QStringLiteral("inviteEmail"))->setText(QStringLiteral("zoe@example.org"));
        auto* roles = dialog->findChild<QComboBox*>(QStringLiteral("inviteRole"));
        roles->setCurrentIndex(0);
        // On a closed list Return must send the form and not open the choices; the single request
        // below proves that it did.
        QTest::keyClick(roles, Qt::Key_Return);
        QPlainTextEdit* link = nullptr;
        // Sets the pointer within the condition, so the wait ends with the field in hand.
        QVERIFY(waitUntil([&] { return (link = f.window->findChild<QPlainTextEdit*>(QStringLiteral("invitationLinkText"))); }));
        const QList<RecordedRequest> sent = f.service.requestsTo("POST", QStringLiteral("/api/v1/organizations/:org/invitations"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().jsonObject(), (QJsonObject { { "email", "zoe@example.org" }, { "role", "ADMIN" } }));
        QCOMPARE(link->toPlainText(), shown);
        f.window->findChild<AppButton*>(QStringLiteral("invitationLinkCopy"))->click();
        // What is copied follows what is shown: the link in one case, the code in the other.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->text(), shown);
    }

    // The keyboard lands on the panel's first action when it shows, and again on the next
    // panel once the acceptance is through.
    void acceptancePanelsTakeTheFocus()
    {
        PageFixture f;
        QVERIFY(f.start());
        // The accepted answer has no organizationId, so the page reaches its accepted state
        // without a confirmed membership.
        f.fake->addInvitation(QStringLiteral("tok"), QJsonObject { { "orgName", "Acme" }, { "role", "MEMBER" } },
            QJsonObject { { "id", "inv-1" }, { "role", "MEMBER" }, { "status", "ACCEPTED" } });
        // The layout gives the page the size of the window; the page's callbacks may be empty
        // because the test stops before leaving it.
        auto* layout = new QVBoxLayout(f.window.get());
        auto* page = new InvitationAcceptancePage(InvitationAcceptanceDependencies { .session = *f.session,
                                                      .repository = *f.repository,
                                                      .clock = f.clock,
                                                      .token = QStringLiteral("tok"),
                                                      .go = {},
                                                      .rememberToken = {},
                                                      .forgetToken = {},
                                                      .onBack = [] {} });
        layout->addWidget(page);
        f.window->show();
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        // The accept button belongs to the panel of the ready state, so it is looked up after this
        // wait and the settling that follows.
        QVERIFY(waitUntil([page] { return page->cubit().is<InvitationReady>(); }));
        settleOrgPage();
        auto* accept = page->findChild<AppButton*>(QStringLiteral("invitationAccept"));
        QVERIFY(accept);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(accept));
        QTest::keyClick(accept, Qt::Key_Space);
        QVERIFY(waitUntil([page] { return page->cubit().is<InvitationAccepted>(); }));
        // The first panel goes together with the focused button; the focus must have moved on to
        // the new panel by the end of this turn.
        settleOrgPage();
        QCOMPARE(QApplication::focusWidget(), page->findChild<QWidget*>(QStringLiteral("invitationContinue")));
    }

    void acceptanceMessages_data()
    {
        // button is the control the failure panel must offer next to the message.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("button");
        QTest::newRow("409") << 409 << QString()
                             << "Cette invitation a déjà été utilisée. Si vous êtes déjà membre, l'organisation figure "
                                "dans vos espaces."
                             << "invitationRetry";
        QTest::newRow("410") << 410 << QString()
                             << "Cette invitation a expiré ou a été révoquée. Demandez-en une nouvelle à un administrateur."
                             << "invitationRetry";
        // Two refusals share the status 403; the code tells the wrong address apart from any other
        // lack of rights.
        QTest::newRow("403 mismatch") << 403 << "INVITATION_EMAIL_MISMATCH"
                                      << "Cette invitation vise une autre adresse e-mail que celle de votre session. "
                                         "Connectez-vous avec l'adresse invitée."
                                      << "invitationRetry";
        QTest::newRow("403") << 403 << "FORBIDDEN"
                             << "Vous n'êtes pas autorisé à accepter cette invitation avec le compte actuellement connecté."
                             << "invitationRetry";
        QTest::newRow("404") << 404 << QString()
                             << "Ce lien d'invitation est inconnu ou n'est plus valable. Demandez-en un nouveau à un "
                                "administrateur."
                             << "invitationRetry";
        // The session looked valid to the page, but the service turned it down, so the way out is
        // to sign in again and not to retry.
        QTest::newRow("401 while signed in") << 401 << QString()
                                             << "Votre session a expiré. Reconnectez-vous pour accepter cette invitation."
                                             << "invitationSignIn";
    }

    void acceptanceMessages()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        PageFixture f;
        QVERIFY(f.start());
        f.fake->addInvitation(QStringLiteral("tok"), QJsonObject { { "orgName", "<b>Acme</b>" }, { "role", "MEMBER" } }, {});
        // Set before the preview is read, which still gets through: the refusal waits for the
        // acceptance.
        f.fake->refuseNextChange(FakeResponse::error(status, QStringLiteral("refus"), code));
        auto* page = new InvitationAcceptancePage(InvitationAcceptanceDependencies { .session = *f.session,
                                                      .repository = *f.repository,
                                                      .clock = f.clock,
                                                      .token = QStringLiteral("tok"),
                                                      .go = {},
                                                      .rememberToken = {},
                                                      .forgetToken = {},
                                                      .onBack = {} },
            f.window.get());
        f.window->show();
        QVERIFY(waitUntil([page] { return page->cubit().is<InvitationReady>(); }));
        page->findChild<AppButton*>(QStringLiteral("invitationAccept"))->click();
        QVERIFY(waitUntil([page] { return page->cubit().is<InvitationFailed>(); }));
        settleOrgPage();
        // The text depends on the status and the code; the service's own word, "refus", must not
        // take its place.
        QTEST(page->findChild<QLabel*>(QStringLiteral("invitationText"))->text(), "message");
        QFETCH(QString, button);
        QVERIFY(page->findChild<AppButton*>(button));
        // The organization's name is the inviter's text: shown as typed, never as markup.
        const QLabel* title = page->findChild<QLabel*>(QStringLiteral("invitationTitle"));
        // The tags have to be part of the text itself. A label returns the same string when it
        // renders it as markup, so the format is checked as well.
        QCOMPARE(title->text(), QStringLiteral("Invitation à <b>Acme</b>"));
        QCOMPARE(title->textFormat(), Qt::PlainText);
    }

    // Signed out: the token waits in memory for the sign-in; "Plus tard" forgets it. The
    // token never reaches a log line.
    void signedOutVisitorIsSentToSignIn()
    {
        PageFixture f;
        // No session is restored, so the page shows the invitation to a visitor without an account
        // at hand.
        QVERIFY(f.start(false));
        const QString token = QStringLiteral("secret-invitation-token");
        f.fake->addInvitation(token,
            QJsonObject { { "orgName", "Acme" }, { "role", "ADMIN" }, { "expiresAt", "2026-06-01T10:00:00Z" } }, {});
        // The callbacks below write here: pending stands for the token kept for the sign-in,
        // visited for the routes asked for.
        std::optional<QString> pending;
        QStringList visited;
        // Static because the message handler is a plain function pointer, so its lambda cannot
        // capture; it is emptied before use, since it keeps its lines from one run to the next.
        static QStringList logged;
        logged.clear();
        // Installed before the page is created, so the lines logged while it loads and while its
        // buttons are pressed are collected too.
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& line) { logged.append(line); });
        auto* page = new InvitationAcceptancePage(InvitationAcceptanceDependencies { .session = *f.session,
                                                      .repository = *f.repository,
                                                      .clock = f.clock,
                                                      .token = token,
                                                      .go = [&](const QString& to) { visited.append(to); },
                                                      .rememberToken = [&](const QString& t) { pending = t; },
                                                      .forgetToken = [&] { pending.reset(); },
                                                      .onBack = {} },
            f.window.get());
        f.window->show();
        QVERIFY(waitUntil([page] { return page->cubit().is<InvitationReady>(); }));
        settleOrgPage();
        // The time of expiry becomes a plain date written out in French.
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("invitationValidity"))->text(),
            QStringLiteral("Ce lien est valable jusqu'au 1 juin 2026."));
        QVERIFY(page->findChild<QLabel*>(QStringLiteral("invitationSignInHint")));
        // Accepting needs a session, so the sign-in takes the place of the accept button.
        QVERIFY(!page->findChild<AppButton*>(QStringLiteral("invitationAccept")));
        page->findChild<AppButton*>(QStringLiteral("invitationSignIn"))->click();
        // The token must have been kept by the time the sign-in page is asked for, so that the
        // invitation can be taken up again afterwards.
        QCOMPARE(pending, token);
        QCOMPARE(visited, QStringList { "/login" });
        page->findChild<AppButton*>(QStringLiteral("invitationHome"))->click();
        // Going home gives the invitation up, so the token kept a moment ago is forgotten and no
        // later sign-in picks it up.
        QCOMPARE(pending, std::nullopt);
        QCOMPARE(visited.last(), QStringLiteral("/"));
        // Put back before the loop, so nothing is added to the list while it is being read.
        qInstallMessageHandler(previous);
        for (const QString& line : std::as_const(logged))
            QVERIFY2(!line.contains(token), qPrintable(line));
    }

    void expiredInvitationOffersOnlyHome()
    {
        PageFixture f;
        QVERIFY(f.start());
        f.fake->addInvitation(QStringLiteral("old"),
            QJsonObject { { "orgName", "Acme" }, { "role", "MEMBER" }, { "expiresAt", "2026-05-09T12:00:00Z" } }, {});
        auto* page = new InvitationAcceptancePage(InvitationAcceptanceDependencies { .session = *f.session,
                                                      .repository = *f.repository,
                                                      .clock = f.clock,
                                                      .token = QStringLiteral("old"),
                                                      .go = {},
                                                      .rememberToken = {},
                                                      .forgetToken = {},
                                                      .onBack = {} },
            f.window.get());
        // The expired invitation still loads as ready, not as failed: the page itself compares the
        // date with its clock, here exactly one day later.
        QVERIFY(waitUntil([page] { return page->cubit().is<InvitationReady>(); }));
        settleOrgPage();
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("invitationTitle"))->text(), QStringLiteral("Cette invitation a expiré"));
        QVERIFY(!page->findChild<AppButton*>(QStringLiteral("invitationAccept")));
        // Neither accepting nor signing in is offered, since no account could use the invitation
        // any more.
        QVERIFY(!page->findChild<AppButton*>(QStringLiteral("invitationSignIn")));
        QCOMPARE(page->findChild<AppButton*>(QStringLiteral("invitationHome"))->text(), QStringLiteral("Retour à l'accueil"));
    }
};

// As in the other tests, the generated meta-object code is included after the class it belongs to.
KORVANE_TEST(OrganizationPagesTest)
#include "organization_pages_test.moc"
