#include "features/auth/presentation/splash_page.h"

#include "design_system/feedback/progress_ring.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"
#include "features/auth/presentation/brand_assets.h"
#include "features/auth/presentation/brand_mark.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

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
    ring->setArcSpan(270);
    ring->setTrackVisible(false);
    layout->addWidget(ring, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void SplashPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), AppTheme::of(this).colors().surface);
}

} // namespace korvane

#include "moc_splash_page.cpp"
