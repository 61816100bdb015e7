// Shows one security view in a window for the screenshot script:
//   korvane_security_screens lock [dark]     the lock screen after a refused verification
//   korvane_security_screens banner [dark]   the compromised-device banner above a page
#include "core/common/clock.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_applier.h"
#include "features/security/application/app_lock_cubit.h"
#include "features/security/application/device_integrity_cubit.h"
#include "features/security/data/biometric_service.h"
#include "features/security/data/device_integrity_service.h"
#include "features/security/presentation/device_integrity_banner.h"
#include "features/security/presentation/lock_screen.h"
#include "platform_adapter/in_memory_preferences.h"

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QVBoxLayout>

using namespace korvane;

namespace {

// Overrides only the availability, so what a verification answers is left to BiometricService
// itself.
class VerifyingBiometrics final : public BiometricService {
public:
    QCoro::Task<bool> isAvailable() override { co_return true; }
};

// The answer needs no await, so the verdict is ready as soon as check() is called.
class CompromisedDevice final : public DeviceIntegrityService {
public:
    QCoro::Task<DeviceIntegrity> check() override { co_return DeviceIntegrity::compromised; }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // value() gives an empty string for an argument that was not passed, so a run without
    // arguments reaches the final return and one without "dark" gets the light theme.
    const QString mode = app.arguments().value(1);
    const bool dark = app.arguments().value(2) == QLatin1String("dark");
    ThemeApplier::apply(app, dark ? AppTheme::dark() : AppTheme::light());

    InMemoryPreferences preferences;
    // Written before the cubit exists, so the lock reads as enabled whenever the cubit first
    // looks.
    preferences.setBool(AppLockCubit::enabledKey, true);
    VerifyingBiometrics biometrics; // available, but every verification is refused
    AppLockCubit lock(preferences, biometrics, SystemClock::instance());
    CompromisedDevice device;
    DeviceIntegrityCubit integrity(device);

    // Declared after the cubits and services, so it is destroyed before them, along with the child
    // widgets that were given references to them.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Korvane"));
    window.resize(1000, 680);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (mode == QLatin1String("banner")) {
        column->addWidget(new DeviceIntegrityBanner(integrity, &window));
        auto* page = new QLabel(QStringLiteral("Mes fichiers"), &window);
        page->setAlignment(Qt::AlignCenter);
        page->setStyleSheet(QStringLiteral("font-size: 18px;"));
        // The stretch of 1 gives the page the spare height; the banner keeps its own.
        column->addWidget(page, 1);
        QCoro::Task<> check = integrity.bootstrap();
        window.move(200, 100);
        window.show();
        return QApplication::exec();
    }
    if (mode == QLatin1String("lock")) {
        // A QCoro task runs from the call up to its first suspension, so bootstrap is under way
        // before the screen is built.
        QCoro::Task<> start = lock.bootstrap();
        column->addWidget(new LockScreen(lock, &window));
        window.move(200, 100);
        window.show();
        return QApplication::exec();
    }
    // An unknown or absent mode ends with status 1 and no window, which a calling script can
    // detect.
    return 1;
}
