#include "features/auth/presentation/splash_page.h"

#include "design_system/feedback/progress_ring.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"
#include "features/auth/presentation/brand_assets.h"
#include "features/auth/presentation/brand_mark.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace korvane {

SplashPage::SplashPage(QWidget* parent)
    : QWidget(parent)
{
    auto* name = new QLabel(brand::productName, this);
    name->setAlignment(Qt::AlignCenter);
    DriveTypography::authHero(this).applyTo(name);
    auto* tagline = new QLabel(brand::tagline, this);
    tagline->setAlignment(Qt::AlignCenter);
    DriveTypography::authTagline(this).applyTo(tagline);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(new BrandMark(96, true, this), 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(name);
    layout->addSpacing(4);
    layout->addWidget(tagline);
    layout->addSpacing(28);
    // A long arc with no track: the splash's lighter indicator.
    auto* ring = new ProgressRing(28, 2.5, this);
    m_ring = ring;
    ring->setArcSpan(270);
    ring->setTrackVisible(false);
    layout->addWidget(ring, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

// A splash that takes over from another one (the application's own, once it is loaded,
// over the one its first frame painted) turns on from where that one was: the first
// splash shown notes when its ring started, and the ring's turn (its one animation,
// started as it is shown, before this page's show event) is set to the time since.
void SplashPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    static const char* const kTurnStarted = "korvaneSplashTurnStarted";
    auto* turn = m_ring->findChild<QVariantAnimation*>();
    if (!turn || turn->state() != QAbstractAnimation::Running || turn->duration() <= 0)
        return;
    const qint64 now = QDeadlineTimer::current().deadline();
    bool known = false;
    const qint64 started = qApp->property(kTurnStarted).toLongLong(&known);
    if (!known) {
        qApp->setProperty(kTurnStarted, now);
        return;
    }
    turn->setCurrentTime(int((now - started) % turn->duration()));
}

void SplashPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), AppTheme::of(this).colors().surface);
}

} // namespace korvane

#include "moc_splash_page.cpp"
