/*
 * Checks which storage figure is shown for the current drive, first as a plain function, then
 * through the holder that follows the drive, and last as the texts of the rail gauge. The holder
 * combines the drive given to setDrive() with the organization's summary cubit, and can be handed
 * a function that reads the personal figures afresh. The fixture supplies the summary cubit over a
 * fake service but loads nothing by itself, so a test that needs the organization's figure has to
 * run its load.
 */
#include "core/common/fire_and_forget.h"
#include "features/quota/application/quota_summary_cubit.h"
#include "features/quota/application/shown_quota_cubit.h"
#include "features/quota/data/quota_remote_datasource.h"
#include "features/quota/presentation/rail_storage_gauge.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest/QTest>

using namespace korvane;
using namespace korvane::test;

// Meta types for the data columns below, which hold these types by value.
Q_DECLARE_METATYPE(std::optional<DriveQuotaFigures>)
Q_DECLARE_METATYPE(QuotaSummary)
Q_DECLARE_METATYPE(std::optional<QuotaSummary>)

namespace {

// The LL suffix makes the product 64-bit; 100 * kGiB would not fit in 32 bits.
const qint64 kGiB = 1024LL * 1024 * 1024;

// Fields not set here keep their defaults. The tests compare whole summaries, so the threshold and
// the configured flag have to agree as well as the two sizes.
QuotaSummary summaryOf(qint64 used, std::optional<qint64> quota, double threshold = 0.8)
{
    QuotaSummary summary;
    summary.usedBytes = used;
    summary.quotaBytes = quota;
    summary.warningThreshold = threshold;
    return summary;
}

// The application's summary holder over the fake service's tenant figure.
struct ShownQuotaFixture {
    // Members are destroyed in reverse order: the cubit goes first, then the datasource and the
    // client, and the service last. Keep each one declared after what it is built from.
    FakeService service { FakeService::Tls };
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<QuotaRemoteDatasource> remote;
    std::unique_ptr<QuotaSummaryCubit> organization;

    // When the service does not start, this returns false with the pointers still null, so callers
    // must check the result before using them.
    bool start(const QJsonObject& tenant)
    {
        if (!service.start())
            return false;
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        options.sslConfiguration = FakeService::clientSslConfiguration();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<QuotaRemoteDatasource>(*client);
        organization = std::make_unique<QuotaSummaryCubit>(*remote);
        service.on("GET", QStringLiteral("/api/v1/tenant/quotas/summary"), FakeResponse::data(tenant));
        return true;
    }
};

// The figures are taken by value, so the coroutine frame holds its own copy. A reference could
// outlive the temporary passed by the caller.
QCoro::Task<std::optional<DriveQuotaFigures>> personalFigures(DriveQuotaFigures figures)
{
    co_return figures;
}

} // namespace

// Which storage figure the drive on screen shows: the personal drive its own allowance,
// an organization's drive its organization's summary.
class ShownQuotaTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void figureOfTheDriveOnScreen_data()
    {
        QTest::addColumn<std::optional<DriveQuotaFigures>>("drive");
        QTest::addColumn<std::optional<QuotaSummary>>("organization");
        QTest::addColumn<std::optional<QuotaSummary>>("shown");
        const QuotaSummary acme = summaryOf(45'363, 100 * kGiB);
        // The fields are whether the drive is personal, the bytes used and the allowance.
        const DriveQuotaFigures bob { true, 2 * kGiB, 10 * kGiB };
        QTest::newRow("personal drive: its own, not the organization's")
            << std::optional(bob) << std::optional(acme) << std::optional(summaryOf(2 * kGiB, 10 * kGiB));
        // An allowance of 0 on a drive means no limit, so the summary gets an empty quota and not
        // 0.
        QTest::newRow("personal drive without an allowance: unlimited")
            << std::optional(DriveQuotaFigures { true, 512, 0 }) << std::optional(acme)
            << std::optional(summaryOf(512, std::nullopt));
        QTest::newRow("personal drive before any summary")
            << std::optional(bob) << std::optional<QuotaSummary>() << std::optional(summaryOf(2 * kGiB, 10 * kGiB));
        // The drive's own 7 bytes of 1 GiB are ignored as soon as the organization's summary is
        // there.
        QTest::newRow("organization drive: the organization's")
            << std::optional(DriveQuotaFigures { false, 7, 1 * kGiB }) << std::optional(acme) << std::optional(acme);
        // Without a summary the drive's own figures are the fallback, so something is still shown.
        QTest::newRow("organization drive, summary missing: its own")
            << std::optional(DriveQuotaFigures { false, 7, 1 * kGiB }) << std::optional<QuotaSummary>()
            << std::optional(summaryOf(7, 1 * kGiB));
        QTest::newRow("no drive yet") << std::optional<DriveQuotaFigures>() << std::optional(acme)
                                      << std::optional(acme);
        QTest::newRow("nothing at all") << std::optional<DriveQuotaFigures>() << std::optional<QuotaSummary>()
                                        << std::optional<QuotaSummary>();
    }

    void figureOfTheDriveOnScreen()
    {
        QFETCH(std::optional<DriveQuotaFigures>, drive);
        QFETCH(std::optional<QuotaSummary>, organization);
        QTEST(shownQuota(drive, organization), "shown");
    }

    // Bob goes from his personal drive to Acme and back: the holder follows each drive,
    // and the organization's summary only where it belongs.
    void holderFollowsTheDriveShown()
    {
        ShownQuotaFixture f;
        QVERIFY(f.start(QJsonObject { { "usedBytes", 45'363 }, { "quotaBytes", 100 * kGiB } }));
        const DriveQuotaFigures bob { true, 1 * kGiB, 10 * kGiB };
        // The reader answers 3 GiB while the drive is set with 1 GiB, so the two sources can be
        // told apart below.
        ShownQuotaCubit shown(*f.organization, [] { return personalFigures(DriveQuotaFigures { true, 3 * kGiB, 10 * kGiB }); });
        // No drive is set yet, so the organization's summary shows through as soon as it is
        // loaded.
        runTask(f.organization->load());
        QCOMPARE(shown.state()->quotaBytes, std::optional<qint64>(100 * kGiB));

        // The figures passed in show at once, before any load.
        shown.setDrive(bob);
        QCOMPARE(shown.state(), std::optional(summaryOf(1 * kGiB, 10 * kGiB)));
        // The rail opening asks again: the personal drive's use is read afresh.
        runTask(shown.load());
        QCOMPARE(shown.state(), std::optional(summaryOf(3 * kGiB, 10 * kGiB)));

        // The zeros would read as an unlimited drive with nothing used, but on an organization's
        // drive the loaded summary wins.
        shown.setDrive(DriveQuotaFigures { false, 0, 0 });
        QCOMPARE(shown.state()->quotaBytes, std::optional<qint64>(100 * kGiB));
        QCOMPARE(shown.state()->usedBytes, 45'363);
        // On the organization's drive no personal read goes out.
        runTask(shown.load());
        QCOMPARE(shown.state()->usedBytes, 45'363);
    }

    // The rail's texts: the share rounded half up, the error colour from the threshold,
    // and the row alone without an allowance.
    void railGaugeTexts_data()
    {
        QTest::addColumn<QuotaSummary>("summary");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("usage");
        QTest::addColumn<bool>("barShown");
        // Sizes step by 1024: 256 * 1024 * 1024 bytes read 256.0 MB, a quarter of 1 GiB.
        QTest::newRow("a quarter") << summaryOf(256 * 1024 * 1024, kGiB) << "25% utilisé"
                                   << "256.0 MB / 1.0 GB utilises" << true;
        // 5 / 1000 is 0.5%, which becomes 1%. Sizes below 1024 are written in bytes without a
        // decimal.
        QTest::newRow("half a percent rounds up") << summaryOf(5, 1000) << "1% utilisé" << "5 B / 1000 B utilises"
                                                  << true;
        // The percentage stops at 100 although the ratio is 1.1; the usage line keeps the real 110
        // B.
        QTest::newRow("over the allowance") << summaryOf(110, 100) << "100% utilisé" << "110 B / 100 B utilises"
                                            << true;
        // Without an allowance there is no share to show, so the figure becomes the size used:
        // 2048 bytes give 2.0 KB.
        QTest::newRow("unlimited") << summaryOf(2048, std::nullopt) << "2.0 KB" << QString() << false;
        QTest::newRow("allowance of 0") << summaryOf(2048, 0) << "2.0 KB" << QString() << false;
    }

    void railGaugeTexts()
    {
        QFETCH(QuotaSummary, summary);
        ShownQuotaFixture f;
        QVERIFY(f.start(QJsonObject { { "usedBytes", summary.usedBytes } }));
        ShownQuotaCubit shown(*f.organization);
        // The drive is personal, so its own figures show and the organization's summary need not
        // be loaded. An unlimited summary and an allowance of 0 both arrive here as 0, hence the
        // same texts.
        shown.setDrive(DriveQuotaFigures { true, summary.usedBytes, summary.quotaBytes.value_or(0) });
        RailStorageGauge gauge(shown);
        gauge.resize(184, 80);
        gauge.show();
        QCOMPARE(gauge.findChild<QLabel*>("railStorageTitle")->text(), QStringLiteral("Stockage"));
        QTEST(gauge.findChild<QLabel*>("railStorageFigure")->text(), "figure");
        auto* usage = gauge.findChild<QLabel*>("railStorageUsage");
        // isVisibleTo() asks about visibility relative to the gauge, so the answer does not depend
        // on the window being on screen.
        QTEST(usage->isVisibleTo(&gauge), "barShown");
        QTEST(gauge.findChild<QWidget*>("railStorageBar")->isVisibleTo(&gauge), "barShown");
        // The text of a hidden label is left unchecked; nobody sees it.
        if (usage->isVisibleTo(&gauge))
            QTEST(usage->text(), "usage");
    }
};

// The moc output is included here because the Q_OBJECT class lives in this source file.
KORVANE_TEST(ShownQuotaTest)
#include "shown_quota_test.moc"
