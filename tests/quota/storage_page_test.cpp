/*
 * Builds the storage page over real holders and a fake service, then reads its widgets by object
 * name to check what each tier, quota and breakdown shows. The fixture restores a session, creates
 * the page in a window and shows it, which starts both loads; start() returns once they have
 * settled. Changes to the holders or the scripted routes then reach the page through its signals
 * or its buttons. Parts that the page replaces are deleted later, so tests flush those deletions
 * before searching for widgets. Segment weights, upgrade links and gauge colours are also checked
 * directly, without a page.
 */
#include "auth_session/auth_cubit.h"
#include "design_system/controls/app_button.h"
#include "features/quota/application/quota_breakdown_cubit.h"
#include "features/quota/application/quota_summary_cubit.h"
#include "features/quota/data/quota_remote_datasource.h"
#include "features/quota/presentation/quota_gauge.h"
#include "features/storage/presentation/storage_breakdown_widget.h"
#include "features/storage/presentation/storage_page.h"
#include "l10n/app_l10n.h"
#include "services/auth/auth_repository.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QtTest/QTest>
#include <memory>
#include <optional>

using namespace korvane;
using namespace korvane::test;

// Meta type for the "tier" column, where no value means signed out.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A stored session of the given tier, or none (signed out).
class StorageSessionRepository : public AuthRepository {
public:
    // Has to be set before the session is bootstrapped, because restoreSession() reads it then.
    std::optional<QString> tier;

    QCoro::Task<AuthUser> login(QString, QString, std::optional<QString>) override { co_return user(); }
    // Only a missing tier means that there is no session; an empty tier name would still restore a
    // user.
    QCoro::Task<std::optional<AuthUser>> restoreSession() override
    {
        std::optional<AuthUser> restored;
        if (tier)
            restored = user();
        co_return restored;
    }
    QCoro::Task<QString> refreshAccessToken() override { co_return QString(); }
    QCoro::Task<void> logout() override { co_return; }

private:
    // Login can be called without a tier, in which case the user gets an empty one.
    AuthUser user() const
    {
        AuthUser user;
        user.sub = QStringLiteral("u1");
        user.tenantTier = tier.value_or(QString());
        return user;
    }
};

// The page over the real holders and the fake service's quota endpoints.
struct StorageFixture {
    // The order of the members matters, as they are destroyed in reverse: the window and its page
    // go before the session and the holders the page works with, the session before its
    // repository, and the service last.
    FakeService service { FakeService::Tls };
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<QuotaRemoteDatasource> remote;
    std::unique_ptr<QuotaSummaryCubit> summary;
    std::unique_ptr<QuotaBreakdownCubit> breakdown;
    StorageSessionRepository sessionRepository;
    std::unique_ptr<AuthCubit> session;
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child, so it is never deleted here. It stays null until start()
    // creates it.
    StoragePage* page = nullptr;
    QList<QUrl> opened;
    // What the opener reports back to the page; set it to false to play a link that cannot be
    // opened.
    bool openerAnswers = true;

    // False when the service does not start or the two loads do not settle in time. The page may
    // not exist then, so callers must check the result first.
    bool start(std::optional<QString> tier, const QJsonObject& summaryPayload, const QJsonObject& breakdownPayload = {})
    {
        if (!service.start())
            return false;
        // Both routes have to be in place before the page is shown, since showing it sends the
        // requests.
        service.on("GET", QStringLiteral("/api/v1/tenant/quotas/summary"), FakeResponse::data(summaryPayload));
        service.on("GET", QStringLiteral("/api/v1/tenant/quotas/breakdown"), FakeResponse::data(breakdownPayload));
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<QuotaRemoteDatasource>(*client);
        summary = std::make_unique<QuotaSummaryCubit>(*remote);
        breakdown = std::make_unique<QuotaBreakdownCubit>(*remote);
        sessionRepository.tier = std::move(tier);
        session = std::make_unique<AuthCubit>(sessionRepository);
        // Run to its end before the page is built, so that the page finds a settled session.
        runTask(session->bootstrap());
        window = std::make_unique<QWidget>();
        // The language is given to the window before the page is created inside it. The texts
        // expected by the tests are the French ones.
        AppL10n::provide(window.get(), QStringLiteral("fr"));
        window->resize(900, 900);
        page = new StoragePage(StoragePageDependencies {
                                   .session = *session,
                                   .summary = *summary,
                                   .breakdown = *breakdown,
                                   .upgrade = { QStringLiteral("ventes@example.org"),
                                       QStringLiteral("https://billing.example.org/"), QStringLiteral("en zone test") },
                                   .openUrl =
                                       [this](const QUrl& url) {
                                           // Links are only recorded, so no browser or mail
                                           // program starts during the tests.
                                           opened.append(url);
                                           return openerAnswers;
                                       },
                                   .onBack = {},
                               },
            window.get());
        page->resize(900, 900);
        window->show();
        // Shown once: both loads start.
        return waitUntil([this] {
            // The summary must have arrived, as a failed one leaves no state and ends the wait
            // with false. The breakdown may have loaded or failed; the initial state is excluded
            // too, or the wait could end before its load has begun.
            return summary->state().has_value() && !breakdown->is<QuotaBreakdownLoading>()
                && !breakdown->is<QuotaBreakdownInitial>();
        });
    }

    // Gives an empty string both for a label that does not exist and for one that is hidden, so an
    // empty expected text in the data rows means "not shown".
    QString text(const char* name) const
    {
        // Replaced parts go, and new ones show, at the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
        return label && label->isVisibleTo(page) ? label->text() : QString();
    }
};

// The threshold is sent as a fraction here, 0.8, and not as a percentage.
QJsonObject quotaOf(qint64 used, qint64 quota, double threshold = 0.8)
{
    return QJsonObject { { "usedBytes", used }, { "quotaBytes", quota }, { "warningThreshold", threshold } };
}

} // namespace

// The storage page over the quota holders: plan badge and upgrade card by tier, the
// ring's figures and warnings, the breakdown, the upgrade roads.
class StoragePageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty badge or button text means that the part must be absent.
    void tiers_data()
    {
        QTest::addColumn<std::optional<QString>>("tier");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("button");
        const QString billing = QStringLiteral("Augmenter mon stockage");
        QTest::newRow("signed out") << std::optional<QString>() << QString() << QString();
        QTest::newRow("LIBRE") << std::optional<QString>("LIBRE") << "Plan Libre" << billing;
        QTest::newRow("PRO") << std::optional<QString>("PRO") << "Plan Standard" << billing;
        QTest::newRow("BUSINESS") << std::optional<QString>("BUSINESS") << "Plan Business" << "Contacter le commercial";
        // The two top tiers share one badge and have nothing to upgrade to, hence no button.
        QTest::newRow("QUORELLE") << std::optional<QString>("QUORELLE") << "Plan Quorelle" << QString();
        QTest::newRow("ZENTHAR") << std::optional<QString>("ZENTHAR") << "Plan Quorelle" << QString();
        // Tier names are matched with their case: "quorelle" is not the top tier, so it is treated
        // like an unlisted one, with its name shown as received and the billing button offered.
        QTest::newRow("top tier in lower case") << std::optional<QString>("quorelle") << "Plan quorelle" << billing;
        QTest::newRow("unlisted") << std::optional<QString>("GOLD") << "Plan GOLD" << billing;
    }

    void tiers()
    {
        QFETCH(std::optional<QString>, tier);
        StorageFixture f;
        QVERIFY(f.start(tier, quotaOf(5, 10)));
        QTEST(f.text("storagePlanLabel"), "badge");
        const auto* button = f.page->findChild<AppButton*>(QStringLiteral("storageUpgradeButton"));
        // A missing button counts as an empty text, which lets one column cover both cases.
        QTEST(button ? button->text() : QString(), "button");
        // The figures show whoever is signed in.
        QVERIFY(f.page->findChild<QWidget*>(QStringLiteral("storageRing")));
    }

    void gauge_data()
    {
        QTest::addColumn<QJsonObject>("summary");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("available");
        // 125 / 1000 is 12.5%, rounded half up to 13%. What is available is the difference, 875 B.
        QTest::newRow("0.125") << quotaOf(125, 1000) << "13% utilisé" << QString() << "875 B";
        // 0.4% rounds down, so the ring can read 0% although 4 bytes are used.
        QTest::newRow("0.004") << quotaOf(4, 1000) << "0% utilisé" << QString() << "996 B";
        QTest::newRow("0.985 warns") << quotaOf(985, 1000) << "99% utilisé" << "Votre stockage est presque saturé."
                                     << "15 B";
        // The warning depends on the exact ratio and not on the rounded text: 0.985 is below 0.99
        // although the ring reads 99%.
        QTest::newRow("0.985 under a 0.99 threshold") << quotaOf(985, 1000, 0.99) << "99% utilisé" << QString() << "15 B";
        // Past the threshold of 0.8 but further from full than 0.985, so the milder of the two
        // messages shows.
        QTest::newRow("0.85 approaching") << quotaOf(850, 1000) << "85% utilisé"
                                          << "Vous approchez de la limite de votre quota." << "150 B";
        // Both figures are clamped: 110% reads 100%, and the space left is 0 B and not -10 B.
        QTest::newRow("over the quota") << quotaOf(110, 100) << "100% utilisé" << "Votre stockage est presque saturé."
                                        << "0 B";
    }

    void gauge()
    {
        QFETCH(QJsonObject, summary);
        StorageFixture f;
        QVERIFY(f.start(QStringLiteral("LIBRE"), summary));
        // A widget waiting for its deferred deletion is still found by findChild(), so replaced
        // parts have to be flushed first or the search may return an old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QWidget* ring = f.page->findChild<QWidget*>(QStringLiteral("storageRing"));
        QVERIFY(ring);
        // The percentage is read from the ring's accessible name, not from a label.
        QTEST(ring->accessibleName(), "percent");
        QTEST(f.text("storageGaugeWarning"), "warning");
        QTEST(f.text("storageAvailable"), "available");
    }

    void gaugeWithoutAQuota_data()
    {
        QTest::addColumn<QJsonObject>("summary");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("statistics");
        // No "quotaBytes" key means no limit: there is no ring, but the statistics stay.
        QTest::newRow("unlimited") << QJsonObject { { "usedBytes", 2048 } } << "Stockage illimité" << true;
        // QJsonValue() is an explicit null, the payload shape for a tenant without a quota set up.
        // This hides the statistics as well.
        QTest::newRow("not configured") << QJsonObject { { "tenant", QJsonValue() }, { "totalUsedBytes", 9 } }
                                        << "Quota non configuré" << false;
    }

    void gaugeWithoutAQuota()
    {
        QFETCH(QJsonObject, summary);
        StorageFixture f;
        QVERIFY(f.start(QStringLiteral("LIBRE"), summary));
        QTEST(f.text("storageMessageTitle"), "title");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f.page->findChild<QWidget*>(QStringLiteral("storageRing")));
        // The statistics widget exists in both cases; only its visibility changes.
        QTEST(f.page->findChild<QWidget*>(QStringLiteral("storageStatistics"))->isVisibleTo(f.page), "statistics");
        QFETCH(bool, statistics);
        if (statistics)
            QCOMPARE(f.text("storageTotal"), QStringLiteral("Illimité"));
    }

    // A tiny category keeps a visible segment; the counts read "1 fichier", "2 fichiers".
    void breakdownSegmentsAndLegend()
    {
        QuotaBreakdown breakdown;
        // The sizes are chosen for their extremes: one beyond 32 bits, one of 0, and one of a
        // single byte.
        breakdown.entries = { { QuotaBreakdownCategory::videos, 2, 5'000'000'000 },
            { QuotaBreakdownCategory::images, 0, 0 }, { QuotaBreakdownCategory::documents, 1, 1 } };
        breakdown.totalCount = 3;
        breakdown.totalSize = 5'000'000'001;
        // The weights are out of 1000. Videos take 999.9999998, rounded to 1000; the single byte
        // would round to 0 and is raised to 1. The empty images entry gets no segment, so weights
        // do not line up with entries by index, nor need they add up to 1000.
        QCOMPARE(StorageBreakdownWidget::segmentWeights(breakdown), (QList<int> { 1000, 1 }));
        StorageBreakdownWidget widget(breakdown);
        QStringList counts;
        for (const QLabel* label : widget.findChildren<QLabel*>(QStringLiteral("storageLegendCount")))
            counts.append(label->text());
        // The legend leaves out the entry without files too, and keeps the order of the others.
        QCOMPARE(counts, (QStringList { "2 fichiers", "1 fichier" }));

        // With a total of 0 there is nothing to divide by, so no weights come back even though the
        // entries still have sizes.
        breakdown.totalSize = 0;
        QVERIFY(StorageBreakdownWidget::segmentWeights(breakdown).isEmpty());
        // The entries are still in place, but with both totals at 0 the empty view replaces the
        // legend.
        breakdown.totalCount = 0;
        StorageBreakdownWidget empty(breakdown);
        QVERIFY(empty.findChild<QWidget*>(QStringLiteral("storageBreakdownEmpty")));
        QVERIFY(!empty.findChild<QLabel*>(QStringLiteral("storageLegendCount")));
    }

    void failedBreakdownOffersARetry()
    {
        StorageFixture g;
        QVERIFY(g.start(QStringLiteral("LIBRE"), quotaOf(1, 2)));
        // The page has already loaded once with success; the route is changed only now, so that
        // the next load fails.
        g.service.on("GET", QStringLiteral("/api/v1/tenant/quotas/breakdown"), FakeResponse::error(500, QStringLiteral("x")));
        // The load is run on the holder, not through the page, which has to follow the change of
        // state by itself.
        runTask(g.breakdown->load());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* retry = g.page->findChild<AppButton*>(QStringLiteral("storageBreakdownRetry"));
        QVERIFY(retry);
        // The good answer must be in place before the click, as the click sends the request.
        g.service.on("GET", QStringLiteral("/api/v1/tenant/quotas/breakdown"),
            FakeResponse::data(QJsonObject { { "totalCount", 0 } }));
        retry->click();
        // The click returns before the load has ended, hence the wait.
        QVERIFY(waitUntil([&] { return g.breakdown->is<QuotaBreakdownLoaded>(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(g.page->findChild<QWidget*>(QStringLiteral("storageBreakdownEmpty")));
    }

    void upgradeRoads()
    {
        // The fields are the sales address, the base of the billing link and the words that end
        // the bank transfer text.
        const StorageUpgradeSettings settings { QStringLiteral("ventes@example.org"),
            QStringLiteral("https://billing.example.org/"), QStringLiteral("en zone test") };
        // This tier is sent to the sales team by mail; the LIBRE tier below goes to the billing
        // page.
        const StorageUpgradeRoad sales = storageUpgradeRoad(QStringLiteral("BUSINESS"), settings);
        QCOMPARE(sales.target->scheme(), QStringLiteral("mailto"));
        QCOMPARE(sales.target->path(), QStringLiteral("ventes@example.org"));
        // The subject holds spaces, an apostrophe and an accent, so it is compared in decoded form
        // and not as it is escaped in the link.
        QCOMPARE(sales.target->query(QUrl::FullyDecoded), QStringLiteral("subject=Demande d'évolution stockage Korvane Zenthar"));
        const StorageUpgradeRoad billing = storageUpgradeRoad(QStringLiteral("LIBRE"), settings);
        // The base address ends in a slash, and the path is joined to it without doubling that
        // slash.
        QCOMPARE(billing.target->toString(), QStringLiteral("https://billing.example.org/billing?upgrade=true&from=mobile"));
        QVERIFY(billing.text.endsWith(QStringLiteral("virement bancaire en zone test.")));
        // A build whose billing address is not HTTPS opens nothing.
        QVERIFY(!storageUpgradeRoad(QStringLiteral("LIBRE"), { {}, QStringLiteral("http://billing.example.org"), {} }).target);

        StorageFixture f;
        QVERIFY(f.start(QStringLiteral("LIBRE"), quotaOf(1, 2)));
        // Set before the click. The opener still records the link and then reports failure, so
        // both the one attempt and the message to the user can be checked.
        f.openerAnswers = false;
        f.page->findChild<AppButton*>(QStringLiteral("storageUpgradeButton"))->click();
        QCOMPARE(f.opened, (QList<QUrl> { *billing.target }));
        // The whole window is searched and not just the page, so the message is found wherever in
        // the window it is placed.
        const QList<QLabel*> toasts = f.window->findChildren<QLabel*>();
        bool toldUser = false;
        for (const QLabel* label : toasts)
            toldUser = toldUser || label->text() == QStringLiteral("Impossible d'ouvrir le navigateur. Réessayez.");
        QVERIFY(toldUser);
    }

    void gaugeColours_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<QString>("colour");
        QTest::newRow("calm") << qint64(50) << 0.8 << "primary";
        // The threshold is inclusive here too: 80 / 100 = 0.8 is already orange.
        QTest::newRow("warning") << qint64(80) << 0.8 << "orange";
        QTest::newRow("full") << qint64(98) << 0.8 << "error";
        // The error colour does not wait for the threshold: 0.98 is below 0.99 and still gives
        // red. The warning text behaves differently, staying empty at 0.985 under the same
        // threshold.
        QTest::newRow("full above a 0.99 threshold") << qint64(98) << 0.99 << "error";
    }

    void gaugeColours()
    {
        QFETCH(qint64, used);
        QFETCH(double, threshold);
        QFETCH(QString, colour);
        // In order: bytes used, quota, configured flag and warning threshold. With a quota of 100,
        // the used value reads as a percentage.
        const QuotaSummary summary { used, 100, true, threshold };
        const QColor primary(Qt::blue);
        const QColor error(Qt::red);
        const QColor shown = QuotaGauge::severityColor(summary, primary, error);
        // The orange is fixed inside severityColor(), while the other two colours come from the
        // caller. A colour name other than "primary" or "error" ends up as orange here.
        const QColor expected = colour == u"primary" ? primary : colour == u"error" ? error : QColor(0xEF, 0x6C, 0x00);
        QCOMPARE(shown, expected);
    }
};

// The moc output has to follow the class, since the Q_OBJECT class is defined in this source file.
KORVANE_TEST(StoragePageTest)
#include "storage_page_test.moc"
