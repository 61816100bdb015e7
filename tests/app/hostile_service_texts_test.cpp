/*
 * Puts hostile names and messages into fake services, opens the real pages and dialogs on them,
 * and checks the text that the labels end up holding. The tests share one table of rows, each
 * pairing the value the service sends with the text expected on screen. Each test seeds its fake
 * before building the screen, waits until the data is loaded and the widgets exist, then passes
 * the widget tree to a common check. The group test goes further: it opens the edit form and
 * checks that saving without a change sends back the service's exact name, hidden characters
 * included.
 */
#include "auth_session/auth_cubit.h"
#include "collaboration/collaboration_fixture.h"
#include "core/common/file_name_bytes.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/elided_name_label.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_applier.h"
#include "features/collaboration/application/notifications_list_cubit.h"
#include "features/collaboration/presentation/notifications_page.h"
#include "features/groups/application/group_detail_cubit.h"
#include "features/groups/application/group_list_cubit.h"
#include "features/groups/application/group_members_cubit.h"
#include "features/groups/presentation/group_detail_page.h"
#include "features/groups/presentation/groups_page.h"
#include "features/organizations/application/org_members_cubit.h"
#include "features/organizations/data/organization_repository_impl.h"
#include "features/organizations/presentation/organization_page.h"
#include "groups/groups_fixture.h"
#include "l10n/app_l10n.h"
#include "services/auth/auth_repository.h"
#include "sharing/share_dialog_fixture.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QtTest/QTest>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

// Stands in for the real sign-in without any network: it accepts any credentials and has a session
// to restore at any time, so a test gets a signed-in user from bootstrap() alone.
class SignedInRepository : public AuthRepository {
public:
    QCoro::Task<AuthUser> login(QString, QString, std::optional<QString>) override { co_return user(); }
    QCoro::Task<std::optional<AuthUser>> restoreSession() override
    {
        std::optional<AuthUser> restored = user();
        co_return restored;
    }
    QCoro::Task<QString> refreshAccessToken() override { co_return QString(); }
    QCoro::Task<void> logout() override { co_return; }

    // Only the sub is filled in. The organization test adds a member with the same "u-me" id,
    // which makes the signed-in user one of the two rows listed.
    static AuthUser user()
    {
        AuthUser user;
        user.sub = QStringLiteral("u-me");
        return user;
    }
};

// Both pages ask for the active organization through a callback that returns a task. It must name
// the organization the fakes are seeded with, or the page would look at one without the test's
// data.
QCoro::Task<std::optional<QString>> activeOrg()
{
    co_return std::optional<QString>(kGroupsOrg);
}

// A direction control, a control character or a line break in a shown text; the break
// opportunities a wrapped text gets (U+200B) are ours.
bool holdsHiddenCharacters(const QString& text, bool linesAllowed)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A line break is accepted only where the caller says several lines are fine; in a
        // one-line name it counts as hidden.
        if (u == u'\n' && linesAllowed)
            continue;
        // This has to come before the category test, since U+200B is itself a format character and
        // would be reported there.
        if (u == 0x200B)
            continue;
        // The category test at the end covers format characters not named one by one, such as
        // U+2060 and U+FEFF.
        if (isControlOrBidiControl(u) || u == 0x200E || u == 0x200F || u == 0x061C || c.category() == QChar::Other_Format)
            return true;
    }
    return false;
}

// Every label of `root` shown or in a tooltip is plain text without hidden characters,
// and one of them reads `expected`.
void verifyShown(QWidget* root, const QString& expected)
{
    // A QVERIFY that fails in here leaves this helper only. The failure is recorded, but the
    // calling test carries on with its next line.
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        // Asks whether the label would show whenever its window does, so labels on a hidden part
        // of the page are left out, along with their tooltips.
        if (!label->isVisibleTo(root->window()))
            continue;
        const QString text = label->text();
        // A label in another text format passes only if its text has no "<", since Qt can take
        // such text for markup and render it.
        QVERIFY2(label->textFormat() == Qt::PlainText || !text.contains(QLatin1Char('<')), qPrintable(text));
        QVERIFY2(!holdsHiddenCharacters(text, label->wordWrap()), qPrintable(label->objectName() + QStringLiteral(": ") + text));
        QVERIFY2(!holdsHiddenCharacters(label->toolTip(), true), qPrintable(label->objectName() + QStringLiteral(" tip")));
        // Break opportunities are removed from a copy so that a wrapped text can equal the
        // expected one, which has none.
        texts.append(QString(text).remove(QChar(0x200B)));
    }
    QVERIFY2(texts.contains(expected), qPrintable(texts.join(u'|')));
}

} // namespace

// Names and texts a hostile service (or another user) gives, through the loopback fake to
// the screens that show them: markup stays text, direction controls and control characters
// never reach the screen, a name keeps one line.
class HostileServiceTextsTest : public QObject {
    Q_OBJECT

    static void hostileRows()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // The expected text is the value unchanged: the tags must appear as typed, and "&lt;b&gt;"
        // must not be decoded into "<b>".
        const QString markup = QStringLiteral("<img src=\"file:///etc/hostname\"><a href=\"https://x.example\">Ana</a>&lt;b&gt;");
        QTest::newRow("markup") << markup << markup;
        // With the right-to-left override in force the name would be drawn as "Anaexe.pdf", hiding
        // that it ends in .exe. Once the override is dropped, the letters show in their stored
        // order. The escape takes exactly four hex digits, so the "f" after it belongs to the
        // name.
        QTest::newRow("override") << QStringLiteral("Ana\u202Efdp.exe") << QStringLiteral("Anafdp.exe");
        QTest::newRow("isolate and marks") << QStringLiteral("\u2067Ana\u2069\u200F Lima") << QStringLiteral("Ana Lima");
        // The two characters are treated differently: the control character is replaced by a
        // visible U+FFFD, while the zero-width space simply disappears.
        QTest::newRow("controls") << QStringLiteral("Ana\u0007\u200BLima") << QStringLiteral("Ana\uFFFDLima");
    }

private Q_SLOTS:
    void initTestCase() { ThemeApplier::apply(*qApp, AppTheme::light()); }

    // A group's name on its card and its page; a member's name in the group.
    void groups_data() { hostileRows(); }
    // Follows one group through three screens, its card, its page and its edit form, so the later
    // steps depend on the earlier ones having opened their widgets.
    void groups()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        GroupsFixture fixture;
        QVERIFY(fixture.start());
        SignedInRepository sessionRepository;
        AuthCubit session(sessionRepository);
        runTask(session.bootstrap());
        fixture.organizations->setMembership(kGroupsOrg, QStringLiteral("OWNER"));
        // The member carries the hostile value as a name, and the group added next lists the same
        // "u-ana", so the group's page has that name to show too.
        fixture.organizations->addMember(kGroupsOrg, QStringLiteral("u-ana"), QStringLiteral("MEMBER"), value, {},
            QStringLiteral("ana@k.fr"));
        fixture.groups->addGroup(kGroupsOrg, value, value, QJsonArray { "u-ana" });
        // Declared after the fixture and the session, so it is destroyed before them and its pages
        // never outlive what they use.
        QWidget window;
        AppL10n::provide(&window, QStringLiteral("fr"));
        window.resize(900, 700);
        GroupsPageDependencies deps {
            .session = session,
            .repository = *fixture.repository,
            .activeOrganizationId = [] { return activeOrg(); },
            .makeRecipientSearch = {},
            .onBack = {},
        };
        auto* page = new GroupsPage(deps, &window);
        page->resize(window.size());
        window.show();
        // The loaded state can come before the widgets that draw it, hence a second wait for the
        // card itself.
        QVERIFY(waitUntil([page] { return page->view() && page->view()->groups().is<GroupListLoaded>(); }));
        QVERIFY(waitUntil([page] { return !page->findChildren<AppCard*>(QStringLiteral("groupCard")).isEmpty(); }));
        verifyShown(page, shown);

        QTest::mouseClick(page->findChildren<AppCard*>(QStringLiteral("groupCard")).constFirst(), Qt::LeftButton);
        GroupDetailPage* detail = nullptr;
        // Waits for the members and also for the end of any refresh of the group, so that the
        // labels checked next belong to a settled page.
        QVERIFY(waitUntil([&] {
            detail = page->findChild<GroupDetailPage*>();
            return detail && detail->members().is<GroupMembersLoaded>() && !detail->detail().state().refreshing;
        }));
        QVERIFY(waitUntil([&] { return !detail->findChildren<QLabel*>(QStringLiteral("groupMemberName")).isEmpty(); }));
        verifyShown(detail, shown);
        // The group and its member have the same name, so the check above could be met by the
        // group's title alone. This one ties the expected text to the member's own label.
        QCOMPARE(detail->findChild<QLabel*>(QStringLiteral("groupMemberName"))->text(), shown);

        // Its form shows the name's hidden characters as marks; saved as it opened, the
        // name sent back is the service's own.
        detail->findChild<AppButton*>(QStringLiteral("groupEdit"))->click();
        AppTextField* field = nullptr;
        // Searched from the window, not from the group's page, so it is found wherever under the
        // window the form is placed.
        QVERIFY(waitUntil([&] { return (field = window.findChild<AppTextField*>(QStringLiteral("groupFormName"))) != nullptr; }));
        QCOMPARE(field->text(), editableName(value));
        QVERIFY(!holdsHiddenCharacters(field->text(), false));
        window.findChild<AppButton*>(QStringLiteral("groupFormSubmit"))->click();
        // A lambda, so that each call reads the recorded requests afresh while the wait below is
        // polling.
        const auto updates = [&] { return fixture.service.requestsTo("PATCH", "/api/v1/organizations/:org/groups/:group"); };
        QVERIFY(waitUntil([&] { return !updates().isEmpty(); }));
        // In the override row the name sent must still hold U+202E. Sending the cleaned
        // "Anafdp.exe" would rename the group although the user changed nothing.
        QCOMPARE(updates().constFirst().jsonObject().value(QStringLiteral("name")).toString(), value);
    }

    // A member of the organization by name.
    void organizationMembers_data() { hostileRows(); }
    void organizationMembers()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        // Nothing but the fake service is ready-made here: the client, data source and repository
        // are stacked by hand, each declared after the one it is built on. The service speaks TLS,
        // so the client needs the matching configuration set below.
        FakeService service { FakeService::Tls };
        QVERIFY(service.start());
        FakeOrganizations fake(service);
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        HttpClient client(options);
        OrganizationRemoteDatasource remote(client);
        OrganizationRepositoryImpl repository(remote);
        SignedInRepository sessionRepository;
        AuthCubit session(sessionRepository);
        runTask(session.bootstrap());
        fake.setMembership(kGroupsOrg, QStringLiteral("OWNER"));
        fake.addMember(kGroupsOrg, QStringLiteral("u-me"), QStringLiteral("OWNER"), QStringLiteral("Moi"));
        // The hostile value is also passed last, where the group test gives a mail address, so a
        // second field of the member carries it.
        fake.addMember(kGroupsOrg, QStringLiteral("u-ana"), QStringLiteral("VIEWER"), value, {}, value);
        QWidget window;
        AppL10n::provide(&window, QStringLiteral("fr"));
        window.resize(900, 700);
        auto* page = new OrganizationPage(
            OrganizationPageDependencies {
                .session = session,
                .repository = repository,
                .activeOrganizationId = [] { return activeOrg(); },
                .publicShareBase = QStringLiteral("https://share.example.org/"),
                .onBack = {},
            },
            &window);
        page->resize(window.size());
        window.show();
        QVERIFY(waitUntil([page] { return page->view() && page->view()->members().is<OrgMembersLoaded>(); }));
        // The rows are laid out once the list is loaded.
        QVERIFY(waitUntil([page] {
            // Two names are expected, "Moi" and the hostile one. The size is tested first because
            // constFirst() and constLast() must not be called on an empty list.
            const QList<QLabel*> names = page->findChildren<QLabel*>(QStringLiteral("organizationMemberName"));
            return names.size() == 2 && names.constFirst()->isVisible() && names.constLast()->isVisible();
        }));
        verifyShown(page, shown);
    }

    // A notification's message, as the list of notifications shows it.
    void notifications_data() { hostileRows(); }
    void notifications()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        CollaborationFixture fixture;
        QVERIFY(fixture.started);
        fixture.inbox.addNotification(QStringLiteral("n1"), QStringLiteral("MENTION"), value, fixture.base);
        // The factory lambda keeps this pointer and may run later. The fixture is declared before
        // the page, so it is still alive for as long as the page can call it.
        CollaborationFixture* f = &fixture;
        NotificationsPage page(NotificationsPageDependencies {
            .makeList = [f] { return std::make_unique<NotificationsListCubit>(*f->notifications, nullptr, f->clock); },
            .opener = {},
            .clock = &fixture.clock,
        });
        page.resize(720, 560);
        page.show();
        QVERIFY(waitUntil([&] {
            QWidget* list = page.findChild<QWidget*>(QStringLiteral("notificationsList"));
            return list && list->isVisible();
        }));
        verifyShown(&page, shown);
    }

    // A person the item is shared with, in the share dialog's access list.
    void shareAccessList_data() { hostileRows(); }
    void shareAccessList()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        ShareDialogFixture f;
        QVERIFY(f.open());
        // Added before the dialog opens, so that the access list finds the share when it loads.
        f.shares.addShare("item-1", userShare("s1", "u-ana", value, "WRITE"));
        // The task stays unfinished while the dialog is open, so it is kept in a variable and only
        // awaited at the end, after the dialog has been closed.
        QCoro::Task<bool> showing = f.showDialog();
        QVERIFY(waitUntil([&] { return f.named("accessMemberTile").size() == 1; }));
        // The accessible name is what a screen reader announces, so it must be as clean as the
        // visible text.
        QCOMPARE(f.named("accessMemberTile").constFirst()->accessibleName(), shown);
        auto* name = dynamic_cast<ElidedNameLabel*>(f.find<QLabel>(QStringLiteral("accessName")));
        QVERIFY(name);
        // Compares the full name, since text() may hold a shortened form. For the same reason the
        // last check looks for whatever text() holds and serves mainly to inspect the other labels
        // of the window.
        QCOMPARE(name->name(), shown);
        QCOMPARE(name->toolTip().remove(QChar(0x200B)), shown);
        verifyShown(f.window.get(), name->text());
        // The dialog must be closed first: the task run on the next line ends with it, and would
        // otherwise be waited for in vain.
        f.find<AppButton>("shareHubDone")->click();
        runTask(std::move(showing));
    }
};

KORVANE_TEST(HostileServiceTextsTest)
#include "hostile_service_texts_test.moc"
