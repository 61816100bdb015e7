/*
 * Shows the organization storage page over a fake TLS service and checks its three parts: the
 * organization's quota, the sum of the group quotas and the breakdown by category. Each part has
 * its own request, so each can succeed or fail apart from the others. A test calls start(), sets
 * the answers it wants, calls open(), then waits for the page to settle before it reads the
 * visible labels. Answers can be replaced while the page is open, which is how failure and
 * recovery are played. The expected texts and colours are exact, so a change of wording in the
 * page has to be made here too.
 */
#include "core/utils/format_bytes.h"
#include "design_system/controls/app_button.h"
#include "error_views/app_error_state_view.h"
#include "features/quota/application/quota_breakdown_cubit.h"
#include "features/quota/data/quota_remote_datasource.h"
#include "features/quotas/application/group_quotas_cubit.h"
#include "features/quotas/application/org_quota_cubit.h"
#include "features/quotas/data/group_quota_datasource.h"
#include "features/quotas/data/org_quota_admin_datasource.h"
#include "features/quotas/domain/quota_units.h"
#include "features/quotas/presentation/admin_org_quota_page.h"
#include "features/storage/presentation/storage_widgets.h"
#include "l10n/app_l10n.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/fake_tenant_admin.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <limits>
#include <memory>

using namespace korvane;
using namespace korvane::test;

namespace {

// Shared by start() and failuresAndRefresh(), which registers this path again to replace the
// default answer.
const QString kBreakdownPath = QStringLiteral("/api/v1/tenant/quotas/breakdown");

// One category whose figures agree with the totals: a single file of 2048 bytes. The "1 fichier"
// expected by the English test comes from this count.
QJsonObject orgQuotaBreakdown()
{
    return QJsonObject { { "categories",
                             QJsonArray { QJsonObject { { "category", "DOCUMENTS" }, { "fileCount", 1 },
                                 { "totalSize", 2048 } } } },
        { "totalCount", 1 }, { "totalSize", 2048 } };
}

// Members are destroyed from last to first, so the window and its page go before the cubit,
// datasources and client they use, and the service goes last.
struct OrgQuotaPageFixture {
    FakeService service { FakeService::Tls };
    std::unique_ptr<FakeTenantAdmin> admin;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<OrgQuotaAdminDatasource> orgRemote;
    std::unique_ptr<GroupQuotaDatasource> groupRemote;
    std::unique_ptr<QuotaRemoteDatasource> breakdownRemote;
    // The page receives this cubit by reference, while it makes the other two through factories.
    // Keeping it here lets the tests read its state directly, but it has to outlive the window.
    std::unique_ptr<QuotaBreakdownCubit> breakdown;
    std::unique_ptr<QWidget> window;
    // The window owns the page once the layout has taken it in open().
    AdminOrgQuotaPage* page = nullptr;

    bool start()
    {
        if (!service.start())
            return false;
        admin = std::make_unique<FakeTenantAdmin>(service);
        // Registered before any page opens, so the breakdown loads successfully unless a test
        // replaces this answer.
        service.on("GET", kBreakdownPath, FakeResponse::data(orgQuotaBreakdown()));
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        orgRemote = std::make_unique<OrgQuotaAdminDatasource>(*client);
        groupRemote = std::make_unique<GroupQuotaDatasource>(*client);
        breakdownRemote = std::make_unique<QuotaRemoteDatasource>(*client);
        breakdown = std::make_unique<QuotaBreakdownCubit>(*breakdownRemote);
        return true;
    }

    // Made without a parent, then placed, as the console does.
    void open(const QString& locale = QStringLiteral("fr"))
    {
        // The factories capture these plain pointers by value, since the page may call them after
        // open() has returned. The fixture keeps the ownership.
        OrgQuotaAdminDatasource* org = orgRemote.get();
        GroupQuotaDatasource* groups = groupRemote.get();
        window = std::make_unique<QWidget>();
        // The catalogue is attached to the window, and the page comes under that window only at
        // addWidget(). Its texts must therefore be right for the locale after it has been placed.
        AppL10n::provide(window.get(), locale);
        new QVBoxLayout(window.get());
        window->resize(900, 900);
        page = new AdminOrgQuotaPage({ .makeOrgQuota = [org] { return std::make_unique<OrgQuotaCubit>(*org); },
            .makeGroupQuotas = [groups] { return std::make_unique<GroupQuotasCubit>(*groups); },
            .breakdown = *breakdown,
            .onBack = {} });
        window->layout()->addWidget(page);
        window->show();
    }

    // Hidden labels are skipped, so several may share a name and the one on display is returned.
    // Null means that none is visible.
    QLabel* label(const QString& name) const
    {
        for (QLabel* found : window->findChildren<QLabel*>(name)) {
            if (found->isVisible())
                return found;
        }
        return nullptr;
    }
    // An empty string stands for a label that is absent, hidden or blank alike. The data rows rely
    // on this: "" means that nothing is shown.
    QString text(const QString& name) const
    {
        QLabel* found = label(name);
        return found ? found->text() : QString();
    }
    // The three loads end in no fixed order, so all of them are waited for: the content is
    // visible, the group card shows its sum, its empty text or its failure, and the breakdown has
    // left its initial and loading states. A failed breakdown counts as settled too.
    bool waitForContent()
    {
        return waitUntil([&] {
            QWidget* content = window->findChild<QWidget*>(QStringLiteral("orgQuotaContent"));
            return content && content->isVisible()
                && (label(QStringLiteral("orgQuotaGroupSum")) || label(QStringLiteral("orgQuotaGroupsNone"))
                    || label(QStringLiteral("orgQuotaGroupsUnavailable")))
                && !breakdown->is<QuotaBreakdownLoading>() && !breakdown->is<QuotaBreakdownInitial>();
        });
    }
};

} // namespace

// The organization storage page of the administration console, over the fake service.
class OrgQuotaPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The quota card, the group-sum card and the excess warning for each kind of record.
    void quotaAgainstGroupSum_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QList<qint64>>("groupQuotas");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("title"); // the message card's title, or "" for the ring
        QTest::addColumn<QString>("emphasis");
        // Empty when no ring may exist, as in the rows that expect a message card.
        QTest::addColumn<QString>("ringColor");
        QTest::addColumn<bool>("nearLimit");
        QTest::addColumn<QString>("organizationLine");
        QTest::addColumn<bool>("unlimitedNote");
        QTest::addColumn<bool>("exceeds");
        const qint64 go = kQuotaGo;
        // These add up to 130 Go, the sum expected in every row that uses them.
        const QList<qint64> sixtyAndSeventy { 60 * go, 70 * go };
        QTest::newRow("not configured") << 404 << "{}" << sixtyAndSeventy << formatBytes(130 * go) << "Aucun quota configuré" << "" << "" << false
                                        << "" << false << false;
        // A 400 must lead to the same card as a 404, not to the error view.
        QTest::newRow("400 is not configured too") << 400 << "{}" << sixtyAndSeventy << formatBytes(130 * go) << "Aucun quota configuré" << ""
                                                   << "" << false << "" << false << false;
        // A null quota means unlimited. This record is wrapped in "data" while the ones below are
        // bare, so both shapes have to be read. 5368709120 bytes are 5 Go.
        QTest::newRow("unlimited") << 200 << R"({"data": {"usedBytes": 5368709120, "quotaBytes": null}})"
                                   << sixtyAndSeventy << formatBytes(130 * go) << "Stockage illimité" << (formatBytes(5 * go) + " utilisés") << ""
                                   << false << "" << true << false;
        // 42 Go used out of 100 keeps the ring blue. The excess warning compares the group sum
        // with the quota, 130 against 100, and has nothing to do with the space used.
        QTest::newRow("130 Go against 100") << 200 << R"({"usedBytes": 45097156608, "quotaBytes": 107374182400})"
                                            << sixtyAndSeventy << formatBytes(130 * go) << "" << "" << "#0c60f7" << false
                                            << ("Quota de l'organisation : " + formatBytes(100 * go)) << false << true;
        // 139586437120 bytes are exactly 130 Go: a sum equal to the quota is not an excess.
        QTest::newRow("130 Go against 130") << 200 << R"({"usedBytes": 0, "quotaBytes": 139586437120})"
                                            << sixtyAndSeventy << formatBytes(130 * go) << "" << "" << "#0c60f7" << false
                                            << ("Quota de l'organisation : " + formatBytes(130 * go)) << false << false;
        // 99 %: orange, never red on this page.
        QTest::newRow("near the quota") << 200
                                        << R"({"usedBytes": 99, "quotaBytes": 100, "softCapPercent": 80})"
                                        << QList<qint64> { 100 } << formatBytes(100) << "" << "" << "#ef6c00" << true
                                        << ("Quota de l'organisation : " + formatBytes(100)) << false << false;
        // This is 2^62, so two of them make 2^63, one more than a qint64 holds. The page must then
        // show the largest value after a ">" and still report the excess, where a plain addition
        // would overflow.
        const qint64 huge = std::numeric_limits<qint64>::max() / 2 + 1;
        QTest::newRow("a sum past 64 bits") << 200 << R"({"usedBytes": 0, "quotaBytes": 107374182400})"
                                            << QList<qint64> { huge, huge }
                                            << ("> " + formatBytes(std::numeric_limits<qint64>::max())) << "" << "" << "#0c60f7" << false
                                            << ("Quota de l'organisation : " + formatBytes(100 * go)) << false << true;
    }
    void quotaAgainstGroupSum()
    {
        QFETCH(int, status);
        QFETCH(QString, record);
        QFETCH(QList<qint64>, groupQuotas);
        QFETCH(QString, sum);
        QFETCH(QString, title);
        QFETCH(QString, emphasis);
        QFETCH(QString, ringColor);
        QFETCH(bool, nearLimit);
        QFETCH(QString, organizationLine);
        QFETCH(bool, unlimitedNote);
        QFETCH(bool, exceeds);
        OrgQuotaPageFixture f;
        QVERIFY(f.start());
        const QJsonObject body = QJsonDocument::fromJson(record.toUtf8()).object();
        // The body is sent exactly as the row wrote it, which keeps the difference between wrapped
        // and bare records.
        f.admin->setOrgQuotaAnswer(
            status == 200 ? FakeResponse::json(200, body) : FakeResponse::error(status, QStringLiteral("No quota")));
        for (qsizetype i = 0; i < groupQuotas.size(); ++i)
            f.admin->addGroupQuota(QStringLiteral("g-%1").arg(i), QStringLiteral("Groupe %1").arg(i), 0, groupQuotas.at(i));
        f.open();
        QVERIFY(f.waitForContent());

        QCOMPARE(f.text(QStringLiteral("storageMessageTitle")), title);
        QCOMPARE(f.text(QStringLiteral("storageMessageEmphasis")), emphasis);
        // Looked up by type alone, so null means that the window holds no ring at all, visible or
        // not.
        auto* ring = f.window->findChild<StorageRing*>();
        QCOMPARE(ring ? ring->color().name() : QString(), ringColor);
        QCOMPARE(bool(f.label(QStringLiteral("orgQuotaNearLimit"))), nearLimit);
        // Required in every row, whatever the record says.
        QVERIFY(f.label(QStringLiteral("noteText")));
        QCOMPARE(f.text(QStringLiteral("orgQuotaGroupSum")), QStringLiteral("Somme des quotas de groupe : ") + sum);
        QCOMPARE(f.text(QStringLiteral("orgQuotaOrganizationLine")), organizationLine);
        QCOMPARE(bool(f.label(QStringLiteral("orgQuotaGroupsUnlimited"))), unlimitedNote);
        QCOMPARE(bool(f.label(QStringLiteral("orgQuotaGroupsExceed"))), exceeds);
        QVERIFY(f.window->findChild<QWidget*>(QStringLiteral("storageBreakdownCard"))->isVisible());
    }

    // The page follows the catalogue where the console places it; the breakdown's own
    // view stays French.
    void englishFormsAroundAFrenchBreakdown()
    {
        OrgQuotaPageFixture f;
        QVERIFY(f.start());
        // 86 is past the default threshold: the record has no softCapPercent, and the page is
        // expected to show 80 %. The group quota of 150 against 100 also brings up the excess
        // warning, so both warnings are checked in English.
        f.admin->setOrgQuotaAnswer(FakeResponse::data(QJsonObject { { "usedBytes", 86 }, { "quotaBytes", 100 } }));
        f.admin->addGroupQuota(QStringLiteral("g-1"), QStringLiteral("Finance"), 0, 150);
        f.open(QStringLiteral("en"));
        QVERIFY(f.waitForContent());
        QStringList texts;
        // Texts are gathered from the visible labels only and compared whole, so a hidden French
        // label can neither help nor harm.
        for (QLabel* label : f.window->findChildren<QLabel*>()) {
            if (label->isVisible())
                texts.append(label->text());
        }
        for (const QString& expected : { QStringLiteral("Organization storage"),
                 formatBytes(86) + QStringLiteral(" used of ") + formatBytes(100), QStringLiteral("Warning threshold: 80 %"),
                 QStringLiteral("The organization is approaching its storage quota."),
                 QStringLiteral("The storage quota is assigned by your plan. It cannot be edited from the app."),
                 QStringLiteral("Group quotas"), QStringLiteral("Sum of group quotas: ") + formatBytes(150),
                 QStringLiteral("Organization quota: ") + formatBytes(100),
                 QStringLiteral("The sum of group quotas exceeds the organization quota."),
                 QStringLiteral("Breakdown by category"), QStringLiteral("1 fichier") }) {
            // On failure the message lists every visible text, which shows at once whether a label
            // is missing or merely worded otherwise.
            QVERIFY2(texts.contains(expected), qPrintable(expected + QStringLiteral(" missing from: ") + texts.join(" | ")));
        }
    }

    // A failed organization quota fills the page; the other two failures stay in their
    // cards; the refresh loads all three again.
    void failuresAndRefresh()
    {
        OrgQuotaPageFixture f;
        QVERIFY(f.start());
        f.admin->setOrgQuotaAnswer(FakeResponse::error(403, QStringLiteral("Accès refusé"), QStringLiteral("FORBIDDEN")));
        f.open();
        // The whole page gives way to the error view here, so waitForContent() would not do: it
        // waits for the content to be visible.
        QVERIFY(waitUntil([&] {
            auto* view = f.window->findChild<AppErrorStateView*>(QStringLiteral("orgQuotaError"));
            return view && view->isVisible();
        }));
        // All three answers change before the retry, so the quota now loads while the group and
        // breakdown requests are set to fail.
        f.admin->setOrgQuotaAnswer(FakeResponse::data(QJsonObject { { "usedBytes", 1 }, { "quotaBytes", 10 } }));
        f.service.on("GET", QStringLiteral("/api/v1/tenant/quotas/groups"), FakeResponse::error(500, QStringLiteral("panne")));
        f.service.on("GET", kBreakdownPath, FakeResponse::error(500, QStringLiteral("panne")));
        // Emits the view's signal by name instead of clicking its button. invokeMethod() returns
        // false if no such signal exists, and the check then fails.
        QVERIFY(QMetaObject::invokeMethod(
            f.window->findChild<AppErrorStateView*>(QStringLiteral("orgQuotaError")), "retryRequested"));
        QVERIFY(waitUntil([&] { return bool(f.label(QStringLiteral("orgQuotaFigures"))); }));
        auto* refresh = f.window->findChild<QAbstractButton*>(QStringLiteral("orgQuotaRefresh"));
        refresh->click();
        // Checked right after the click, before any reply can be handled: the button has to be
        // disabled at once, not when the first request comes back.
        QVERIFY(!refresh->isEnabled());
        QVERIFY(waitUntil([&] {
            // The button is enabled again once the loading is over; by then both cards must show
            // their own failure.
            return refresh->isEnabled() && f.label(QStringLiteral("orgQuotaGroupsUnavailable"))
                && f.label(QStringLiteral("storageBreakdownError"));
        }));
        QCOMPARE(f.text(QStringLiteral("orgQuotaGroupsUnavailable")), QStringLiteral("Quotas de groupe indisponibles."));
        QCOMPARE(f.text(QStringLiteral("storageBreakdownError")), QStringLiteral("Impossible de charger la répartition"));
        // The quota figures stay in place although the other two requests failed.
        QVERIFY(f.label(QStringLiteral("orgQuotaFigures")));

        f.service.on("GET", QStringLiteral("/api/v1/tenant/quotas/groups"), FakeResponse::data(QJsonArray {}));
        f.service.on("GET", kBreakdownPath, FakeResponse::data(orgQuotaBreakdown()));
        // The breakdown card has a retry of its own, tested before the page-wide refresh so that
        // its recovery cannot be put down to that refresh.
        f.window->findChild<AppButton*>(QStringLiteral("storageBreakdownRetry"))->click();
        QVERIFY(waitUntil([&] { return f.breakdown->is<QuotaBreakdownLoaded>(); }));
        refresh->click();
        // An empty list is a valid answer and has its own text, distinct from both a sum and the
        // failure message.
        QVERIFY(waitUntil([&] { return bool(f.label(QStringLiteral("orgQuotaGroupsNone"))); }));
        QCOMPARE(f.text(QStringLiteral("orgQuotaGroupsNone")), QStringLiteral("Aucun quota de groupe configuré."));
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this .cpp file.
KORVANE_TEST(OrgQuotaPageTest)
#include "org_quota_page_test.moc"
