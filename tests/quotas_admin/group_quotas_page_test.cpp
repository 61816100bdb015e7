/*
 * Drives the group quotas page through its widgets, with the real cubit, datasources and HTTP
 * client talking over TLS to a fake service, and checks both what is shown and what the service
 * receives. A test builds a fixture, calls start() to bring up the service and the network
 * objects, seeds groups and quotas where it needs them, then calls open() to show the page.
 * Widgets are found by object name, so renaming one in the page breaks these tests. Quotas are
 * stored and sent in bytes while the dialogs take whole units, and much of the checking concerns
 * that conversion and the sizes that must be refused.
 */
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_text_field.h"
#include "features/groups/data/group_remote_datasource.h"
#include "features/groups/data/group_repository_impl.h"
#include "features/organizations/data/organization_remote_datasource.h"
#include "features/quotas/application/group_quotas_cubit.h"
#include "features/quotas/data/group_quota_datasource.h"
#include "features/quotas/domain/quota_units.h"
#include "features/quotas/presentation/admin_group_quotas_page.h"
#include "services/network/http_client.h"
#include "support/fake_groups.h"
#include "support/fake_organizations.h"
#include "support/fake_service.h"
#include "support/fake_tenant_admin.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <memory>

using namespace korvane;
using namespace korvane::test;

#ifndef KORVANE_OPTIONAL_QINT64_METATYPE
#define KORVANE_OPTIONAL_QINT64_METATYPE
// The "sent" column of editDialog_data needs this type known to Qt's meta-type system. The guard
// keeps the declaration to one per translation unit, because specialising the same type twice does
// not compile.
Q_DECLARE_METATYPE(std::optional<qint64>)
#endif

namespace {

// Default active organization of open(). The tests add their groups under this same id, which is
// how the create dialog comes to list them.
const QString kQuotaPageOrg = QStringLiteral("org-1");

// The argument is taken by value, so the coroutine frame holds its own copy. The lambda in open()
// merely calls this function and is no coroutine itself, so the task does not depend on the
// lambda's captures staying alive.
QCoro::Task<std::optional<QString>> quotaPageOrganization(std::optional<QString> organization)
{
    co_return organization;
}

// The order of the members matters: they are destroyed from last to first, so the window and its
// page go before the repository, datasources and client they refer to, and the service goes last.
struct GroupQuotasPageFixture {
    FakeService service { FakeService::Tls };
    std::unique_ptr<FakeTenantAdmin> admin;
    std::unique_ptr<FakeOrganizations> organizations;
    std::unique_ptr<FakeGroups> groups;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<GroupQuotaDatasource> quotaRemote;
    std::unique_ptr<OrganizationRemoteDatasource> organizationRemote;
    std::unique_ptr<GroupRemoteDatasource> groupRemote;
    std::unique_ptr<GroupRepositoryImpl> repository;
    std::unique_ptr<QWidget> window;
    // Owned by the window once the layout has taken it in open(), so it must not be deleted here.
    AdminGroupQuotasPage* page = nullptr;

    bool start()
    {
        // The address is read further down, once the service has started. On failure the pointers
        // below stay null, so a test has to stop there, which QVERIFY(f.start()) does.
        if (!service.start())
            return false;
        admin = std::make_unique<FakeTenantAdmin>(service);
        organizations = std::make_unique<FakeOrganizations>(service);
        groups = std::make_unique<FakeGroups>(service);
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        quotaRemote = std::make_unique<GroupQuotaDatasource>(*client);
        organizationRemote = std::make_unique<OrganizationRemoteDatasource>(*client);
        groupRemote = std::make_unique<GroupRemoteDatasource>(*client, *organizationRemote);
        repository = std::make_unique<GroupRepositoryImpl>(*groupRemote);
        return true;
    }

    void open(std::optional<QString> organization = kQuotaPageOrg)
    {
        // Captured by value in the factory, which the page may call after open() has returned. The
        // datasource itself stays with the fixture.
        GroupQuotaDatasource* remote = quotaRemote.get();
        window = std::make_unique<QWidget>();
        new QVBoxLayout(window.get());
        window->resize(900, 700);
        page = new AdminGroupQuotasPage({ .makeCubit = [remote] { return std::make_unique<GroupQuotasCubit>(*remote); },
            .groups = *repository,
            .activeOrganizationId = [organization] { return quotaPageOrganization(organization); },
            .onBack = {} });
        // The page is made without a parent; adding it to the installed layout makes it a child of
        // the window, which findChild() relies on.
        window->layout()->addWidget(page);
        window->show();
    }

    template <typename T>
    T* waitFor(const QString& name)
    {
        T* found = nullptr;
        // The lookup is repeated inside the condition, so a widget built later, after a reply or a
        // click, is still picked up. The window must already be shown, since isVisible() is false
        // for children of a hidden window.
        waitUntil([&] {
            found = window->findChild<T*>(name);
            return found && found->isVisible();
        });
        return found;
    }
};

} // namespace

// The group quotas page with its two dialogs, over the fake service.
class GroupQuotasPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the stored quota in bytes, the text the field opens with, the text typed over
    // it and the bytes expected in the request.
    void editDialog_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed"); // empty: saved as shown
        // No value means the dialog must refuse the size.
        QTest::addColumn<std::optional<qint64>>("sent");
        const qint64 mo = kQuotaMo, go = kQuotaGo;
        QTest::newRow("2 Go") << 2 * go << "2" << "" << std::optional<qint64>(2 * go);
        // Bytes are cut down to whole Go for display: 1.5 Go opens as 1. Saving without typing
        // then sends exactly 1 Go, not the stored 1.5.
        QTest::newRow("1.5 Go opens with 1") << 3 * (go / 2) << "1" << "" << std::optional<qint64>(go);
        QTest::newRow("3 with spaces") << 2 * go << "2" << " 3 " << std::optional<qint64>(3 * go);
        // 500 Mo is less than one Go, so it opens as 0, and 0 is refused just like a typed zero.
        QTest::newRow("500 Mo opens with 0, not saved") << 500 * mo << "0" << "" << std::optional<qint64>();
        QTest::newRow("zero") << 2 * go << "2" << "0" << std::optional<qint64>();
        QTest::newRow("negative") << 2 * go << "2" << "-1" << std::optional<qint64>();
        QTest::newRow("letters") << 2 * go << "2" << "abc" << std::optional<qint64>();
        QTest::newRow("not whole") << 2 * go << "2" << "2.5" << std::optional<qint64>();
        // 8589934592 is 2^33 and a Go is 2^30 bytes, so the product is 2^63, one more than a
        // qint64 can hold.
        QTest::newRow("beyond 64 bits") << 2 * go << "2" << "8589934592" << std::optional<qint64>();
    }
    // The size is typed in whole Go; an invalid one leaves the dialog open without a
    // message and sends nothing, and a valid one typed next is saved.
    void editDialog()
    {
        QFETCH(qint64, stored);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(std::optional<qint64>, sent);
        GroupQuotasPageFixture f;
        QVERIFY(f.start());
        f.admin->addGroupQuota(QStringLiteral("g-1"), QStringLiteral("Finance"), 0, stored);
        f.open();
        auto* edit = f.waitFor<AppIconButton>(QStringLiteral("groupQuotaEdit"));
        QVERIFY(edit);
        edit->click();
        auto* size = f.waitFor<AppTextField>(QStringLiteral("groupQuotaEditSize"));
        QVERIFY(size);
        QCOMPARE(size->accessibleName(), QStringLiteral("Quota (Go)"));
        QCOMPARE(f.window->findChild<QLabel*>(QStringLiteral("groupQuotaEditSuffix"))->text(), QStringLiteral("Go"));
        // The unit is fixed to Go when editing, whereas the create dialog has a combo box for it.
        // The search is limited to the form, so combo boxes elsewhere in the window do not count.
        QVERIFY(!f.window->findChild<QWidget*>(QStringLiteral("groupQuotaEditForm"))->findChild<QComboBox*>());
        QCOMPARE(size->text(), shown);
        // Drops the requests made while the page loaded, so the first one logged from here on is
        // the save.
        f.service.clearLog();
        if (!typed.isEmpty())
            size->setText(typed);
        auto* save = f.window->findChild<AppButton*>(QStringLiteral("groupQuotaEditSave"));
        save->click();
        if (!sent) {
            QCoreApplication::processEvents();
            QVERIFY(size->isVisible());
            auto* supporting = size->findChild<QLabel*>(QStringLiteral("supportingText"));
            // The label may exist as long as it shows nothing: either its text is empty or it is
            // hidden within the field.
            QVERIFY(supporting->text().isEmpty() || !supporting->isVisibleTo(size));
            QVERIFY(f.service.requests().isEmpty());
            size->setText(QStringLiteral("4"));
            save->click();
            // The refused rows join the common check below, which now expects the 4 Go just typed.
            sent = 4 * kQuotaGo;
        }
        QVERIFY(waitUntil([&] { return !f.service.requests().isEmpty(); }));
        QCOMPARE(f.service.requests().first().method, QByteArray("PATCH"));
        QCOMPARE(f.service.requests().first().jsonObject().value(u"quotaBytes").toInteger(), *sent);
    }

    // Only groups without a quota are offered; sizes are checked before anything is sent.
    void createDialog()
    {
        GroupQuotasPageFixture f;
        QVERIFY(f.start());
        // The id returned here ties the quota added below to this group, which leaves "Ventes" as
        // the sole group without one.
        const QString finance = f.groups->addGroup(kQuotaPageOrg, QStringLiteral("Finance"));
        f.groups->addGroup(kQuotaPageOrg, QStringLiteral("Ventes"));
        f.admin->addGroupQuota(finance, QStringLiteral("Finance"), 0, kQuotaGo);
        f.open();
        QVERIFY(f.waitFor<QWidget>(QStringLiteral("groupQuotaRow")));
        f.window->findChild<AppIconButton*>(QStringLiteral("groupQuotasAdd"))->click();
        auto* group = f.waitFor<QComboBox>(QStringLiteral("groupQuotaCreateGroup"));
        QVERIFY(group);
        QCOMPARE(group->count(), 1);
        QCOMPARE(group->itemText(0), QStringLiteral("Ventes"));
        auto* create = f.window->findChild<AppButton*>(QStringLiteral("groupQuotaCreateSubmit"));
        // The one group on offer is not chosen in advance: the button stays disabled until the
        // combo box has a selection.
        QVERIFY(!create->isEnabled());
        group->setCurrentIndex(0);
        QVERIFY(create->isEnabled());

        auto* size = f.window->findChild<AppTextField*>(QStringLiteral("groupQuotaCreateSize"));
        auto* supporting = size->findChild<QLabel*>(QStringLiteral("supportingText"));
        // The log is emptied here so that the check before the final click covers both refused
        // sizes and the change of unit.
        f.service.clearLog();
        // The unit is still Go at this point. 9999999999 Go is about 1.07e19 bytes, above the
        // qint64 limit of about 9.22e18; in Mo the same number would fit, so choosing the unit
        // first would change the case.
        for (const char* invalid : { "-4", "9999999999" }) {
            size->setText(QString::fromLatin1(invalid));
            create->click();
            QCOMPARE(supporting->text(), QStringLiteral("Saisissez un nombre entier positif."));
        }
        // Typing a new size is enough to take the message away, without another click.
        size->setText(QStringLiteral("12"));
        QVERIFY(supporting->text().isEmpty() || !supporting->isVisible());
        // Index 0 is Mo, hence the 12 * kQuotaMo expected below.
        f.window->findChild<QComboBox*>(QStringLiteral("groupQuotaCreateUnit"))->setCurrentIndex(0);
        QVERIFY(f.service.requests().isEmpty());
        create->click();
        QVERIFY(waitUntil([&] { return f.admin->groupQuotas().size() == 2; }));
        const QJsonObject created = f.admin->groupQuotas().last().toObject();
        QCOMPARE(created.value(u"groupName").toString(), QStringLiteral("Ventes"));
        QCOMPARE(created.value(u"quotaBytes").toInteger(), 12 * kQuotaMo);
        // Waited for separately, because the service holds the new quota before the page has
        // handled the reply and added its row.
        QVERIFY(waitUntil([&] { return f.window->findChildren<QWidget*>(QStringLiteral("groupQuotaRow")).size() == 2; }));
    }

    // The create dialog from the keys alone: it starts on the group once the groups are
    // there, Return on the list asks for the size, Return in the size creates, and the
    // focus comes back to the button that opened it.
    void createFromTheKeyboard()
    {
        GroupQuotasPageFixture f;
        QVERIFY(f.start());
        f.groups->addGroup(kQuotaPageOrg, QStringLiteral("Ventes"));
        f.open();
        f.window->activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus checks need this first.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        auto* add = f.waitFor<AppIconButton>(QStringLiteral("groupQuotasAdd"));
        QVERIFY(add);
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Return);
        auto* group = f.waitFor<QComboBox>(QStringLiteral("groupQuotaCreateGroup"));
        QVERIFY(group);
        // The focus arrives only after the groups have been loaded, so it is polled rather than
        // compared once.
        QTRY_COMPARE(QApplication::focusWidget(), group);
        QTest::keyClick(group, Qt::Key_Down);
        QCOMPARE(group->currentText(), QStringLiteral("Ventes"));
        // The size is still empty, so Return brings up its message and the combo box keeps the
        // focus. Tab then moves on to the inner line edit, which holds the focus rather than the
        // AppTextField around it.
        QTest::keyClick(group, Qt::Key_Return);
        auto* size = f.window->findChild<AppTextField*>(QStringLiteral("groupQuotaCreateSize"));
        QCOMPARE(size->findChild<QLabel*>(QStringLiteral("supportingText"))->text(),
            QStringLiteral("Saisissez un nombre entier positif."));
        QTest::keyClick(group, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), size->lineEdit());
        QTest::keyClicks(size->lineEdit(), QStringLiteral("3"));
        QTest::keyClick(size->lineEdit(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return f.admin->groupQuotas().size() == 1; }));
        // The unit was left alone, so this also pins Go as the default of the create dialog.
        QCOMPARE(f.admin->groupQuotas().first().toObject().value(u"quotaBytes").toInteger(), 3 * kQuotaGo);
        QTRY_COMPARE(QApplication::focusWidget(), add);
    }

    void createWithoutActiveOrganization()
    {
        GroupQuotasPageFixture f;
        QVERIFY(f.start());
        // The page itself still reaches its empty state; it is the create dialog that needs an
        // organization, and it offers a retry while its submit button stays disabled.
        f.open(std::nullopt);
        auto* add = f.waitFor<AppButton>(QStringLiteral("groupQuotasEmptyAdd"));
        QVERIFY(add);
        add->click();
        auto* error = f.waitFor<QLabel>(QStringLiteral("groupQuotaCreateError"));
        QVERIFY(error);
        QCOMPARE(error->text(), QStringLiteral("Aucune organisation active."));
        QVERIFY(f.window->findChild<AppButton*>(QStringLiteral("groupQuotaCreateRetry"))->isVisible());
        QVERIFY(!f.window->findChild<AppButton*>(QStringLiteral("groupQuotaCreateSubmit"))->isEnabled());
    }
};

// The moc file is included below because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same translation unit.
KORVANE_TEST(GroupQuotasPageTest)
#include "group_quotas_page_test.moc"
