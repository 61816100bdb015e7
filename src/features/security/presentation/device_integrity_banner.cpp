/*
 * Draws a coloured strip with a warning icon, a text and a close button, shown or hidden by the
 * state of the cubit. Each state change runs follow, which sets the visibility. A palette change
 * runs applyTheme, which picks the colours, remakes both icons and stores the background for
 * paintEvent to fill. The constructor runs both once, after the children exist.
 */
#include "features/security/presentation/device_integrity_banner.h"

#include "design_system/color/color_scheme.h"
#include "design_system/theme/app_theme.h"
#include "features/security/application/device_integrity_cubit.h"
#include "features/security/presentation/security_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace korvane {

DeviceIntegrityBanner::DeviceIntegrityBanner(DeviceIntegrityCubit& cubit, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_icon = new QLabel(this);
    m_text = new QLabel(message, this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("hideBannerButton"));
    m_close->setToolTip(QStringLiteral("Masquer"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    // The click only tells the cubit; hiding comes back through follow once the state changes.
    connect(m_close, &QToolButton::clicked, this, [this] { m_cubit.dismissBanner(); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    row->addWidget(m_close, 0, Qt::AlignVCenter);

    applyTheme();
    connect(&m_cubit, &StateHolderBase::stateChanged, this, &DeviceIntegrityBanner::follow);
    // The signal announces later changes only, so the current state is read once here.
    follow();
}

void DeviceIntegrityBanner::applyTheme()
{
    const ColorScheme colors = AppTheme::of(this).colors();
    // The error container colour, the error colour where a scheme has none.
    const bool hasContainer = colors.errorContainer.isValid();
    m_background = hasContainer ? colors.errorContainer : colors.error;
    // Both colours come from the same pair: text made for the container would not be sure to
    // contrast with the plain error colour.
    const QColor onColor = hasContainer ? colors.onErrorContainer : colors.onError;
    // The icons are pixmaps with the colour drawn in, so a new theme needs new ones.
    m_icon->setPixmap(securityIcon(SecurityGlyph::warning, onColor, 20, devicePixelRatioF()));
    m_text->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(onColor.name()));
    m_close->setIcon(QIcon(securityIcon(SecurityGlyph::close, onColor, 16, devicePixelRatioF())));
    update();
}

void DeviceIntegrityBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTheme();
}

void DeviceIntegrityBanner::follow()
{
    setVisible(m_cubit.state().shouldShowBanner());
}

void DeviceIntegrityBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

} // namespace korvane

#include "moc_device_integrity_banner.cpp"
