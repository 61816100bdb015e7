#include "features/drives/presentation/personal_drive_page.h"

#include "core/common/fire_and_forget.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/toast/app_snackbar.h"
#include "features/drives/application/active_drive_cubit.h"
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

const QString PersonalDrivePage::kLoadingText = QStringLiteral("Chargement de votre drive personnel...");

PersonalDrivePage::PersonalDrivePage(
    ActiveDriveCubit& activeDrive, std::function<void(const QString& location)> go, QWidget* parent)
    : QWidget(parent)
    , m_activeDrive(activeDrive)
    , m_go(std::move(go))
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(new ProgressRing(40, this), 0, Qt::AlignHCenter);
    auto* text = new QLabel(kLoadingText, this);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    TextStyleBinding::bind(
        text, [](const AppTheme& theme) { return theme.text().bodyLarge.withColor(theme.colors().onSurfaceVariant); });
    column->addWidget(text);
    column->addStretch(1);
}

// The load starts once the page has been drawn, so the user sees it while waiting.
void PersonalDrivePage::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_startScheduled)
        return;
    m_startScheduled = true;
    QTimer::singleShot(0, this, &PersonalDrivePage::start);
}

void PersonalDrivePage::start()
{
    // Only changes from this load on count: a drive that was already loaded, or an
    // earlier error, must not send the user away before the switch has happened.
    connect(&m_activeDrive, &StateHolderBase::stateChanged, this, &PersonalDrivePage::onStateChanged);
    m_started = true;
    // Runs on its own; the application-wide holder publishes the outcome.
    fireAndForget(m_activeDrive.loadPersonalDrive(), QStringLiteral("espace personnel"));
}

void PersonalDrivePage::onStateChanged()
{
    if (m_left)
        return;
    if (const auto* error = m_activeDrive.as<ActiveDriveError>()) {
        // Shown on the window, so it stays when the page is replaced.
        const QString title = FailurePresenter(AppL10n::of(this)).title(error->failure);
        AppSnackbar::error(window(), QStringLiteral("Drive personnel indisponible : ") + title);
        leave();
    } else if (m_activeDrive.is<ActiveDriveLoaded>()) {
        leave();
    }
}

// Navigating may delete this page at once: nothing of it is touched afterwards.
void PersonalDrivePage::leave()
{
    m_left = true;
    disconnect(&m_activeDrive, nullptr, this, nullptr);
    const std::function<void(const QString&)> go = m_go;
    if (go)
        go(QStringLiteral("/"));
}

} // namespace korvane

#include "moc_personal_drive_page.cpp"
