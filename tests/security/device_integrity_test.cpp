/*
 * Follows a device check from the service's verdict through the cubit's state to the banner's
 * visibility. The cases cover dismissing and checking again, a verdict that says nothing, and an
 * answer that comes after the cubit was closed.
 */
#include "fake_security_services.h"
#include "features/security/application/device_integrity_cubit.h"
#include "features/security/presentation/device_integrity_banner.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace korvane;
using korvane::test::FakeDeviceIntegrityService;
using korvane::test::Gate;

class DeviceIntegrityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compromisedShowsUntilDismissedAndAgainAfterTheNextCheck()
    {
        FakeDeviceIntegrityService service;
        DeviceIntegrityCubit cubit(service);
        // Declared after the cubit, so the page and the banner it owns are destroyed first.
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* banner = new DeviceIntegrityBanner(cubit, &page);
        column->addWidget(banner);
        // A child of a hidden page is not visible either, so without this the next check would
        // prove nothing.
        page.show();
        QVERIFY(!banner->isVisible());

        test::runTask(cubit.bootstrap());
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->findChild<QToolButton*>("hideBannerButton")->toolTip(), QStringLiteral("Masquer"));

        QTest::mouseClick(banner->findChild<QToolButton*>("hideBannerButton"), Qt::LeftButton);
        QVERIFY(cubit.state().dismissed);
        QVERIFY(!banner->isVisible());

        // The verdict is the same as before, yet a new check resets dismissed and brings the
        // banner back.
        test::runTask(cubit.bootstrap()); // the next sign-in
        QCOMPARE(cubit.state(), (DeviceIntegrityState { DeviceIntegrity::compromised, false }));
        QVERIFY(banner->isVisible());
    }

    void unknownVerdictNeverShows()
    {
        DeviceIntegrityService platform; // this platform cannot tell
        DeviceIntegrityCubit cubit(platform);
        int changes = 0;
        // Counts emissions: neither the unknown verdict nor the dismissal that follows may signal
        // a change.
        connect(&cubit, &StateHolderBase::stateChanged, this, [&] { ++changes; });
        test::runTask(cubit.bootstrap());
        cubit.dismissBanner();
        QCOMPARE(cubit.state(), DeviceIntegrityState {});
        QCOMPARE(changes, 0);
        QVERIFY(!cubit.state().shouldShowBanner());
    }

    void closedHolderIgnoresALateVerdict()
    {
        FakeDeviceIntegrityService service;
        Gate gate;
        service.gate = &gate;
        DeviceIntegrityCubit cubit(service);
        // Waits at the gate with compromised as its answer; if close() did not cut it off,
        // integrity would no longer be unknown.
        QCoro::Task<> pending = cubit.bootstrap();
        cubit.close();
        gate.openLater();
        test::runTask(std::move(pending));
        QCOMPARE(cubit.state().integrity, DeviceIntegrity::unknown);
    }
};

KORVANE_TEST(DeviceIntegrityTest)

#include "device_integrity_test.moc"
