// The floor of the start-up benchmark: the sign-in page painted as the application
// paints it on a fresh profile (the same theme, window geometry and order: the window
// shown first, the page made in it), by a program that links nothing the page does not.
// Timed against the same baseline (KORVANE_BENCH_APP=<this program>), it tells what the
// page itself costs; what the application costs beyond it is the rest of its start.
// Its first frame is the application's, pixel for pixel
// (scripts/screenshots/startup-first-frame.sh).
#include "app/startup/first_paint_reporter.h"
#include "auth_session/auth_cubit.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/theme_applier.h"
#include "features/auth/domain/password_reset_requester.h"
#include "features/auth/presentation/login_page.h"
#include "l10n/app_l10n.h"
#include "services/auth/auth_repository.h"

#include <QApplication>
#include <QCoroTask>
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>
#include <stdexcept>

namespace {

// Nothing answers: the floor is timed to its first frame, before anyone signs in.
class NoService final : public korvane::AuthRepository, public korvane::PasswordResetRequester {
public:
    QCoro::Task<korvane::AuthUser> login(QString, QString, std::optional<QString>) override
    {
        throw std::runtime_error("no service");
    }
    QCoro::Task<std::optional<korvane::AuthUser>> restoreSession() override { co_return std::nullopt; }
    QCoro::Task<QString> refreshAccessToken() override { co_return QString(); }
    QCoro::Task<void> logout() override { co_return; }
    QCoro::Task<void> requestPasswordReset(QString) override { co_return; }
};

// The application's window size (the window controller's), centred on the screen.
constexpr QSize kWindowSize { 1200, 780 };
constexpr QSize kWindowMinimumSize { 900, 600 };

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::FirstPaintReporter reporter;
    NoService service;
    korvane::AuthCubit session(service);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Korvane"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint topLeft(area.x() + (area.width() - kWindowSize.width()) / 2,
        area.y() + (area.height() - kWindowSize.height()) / 2);
    window.setGeometry(QRect(topLeft, kWindowSize));
    window.setMinimumSize(kWindowMinimumSize);
    window.show();

    // The root view's part in the sign-in page: the session holder, the catalogue and
    // the theme provided from above, the page made where it is shown.
    auto* root = new QWidget(&window);
    korvane::AuthCubit::provide(root, &session);
    korvane::AppL10n::provide(root, QStringLiteral("fr"));
    korvane::ThemeApplier::apply(app, korvane::AppTheme::light());
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->addWidget(new korvane::LoginPage(session, service, root));
    layout->addWidget(root);
    return app.exec();
}
