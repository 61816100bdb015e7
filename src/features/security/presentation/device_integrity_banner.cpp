#include "features/security/presentation/device_integrity_banner.h"

#include "features/security/application/device_integrity_cubit.h"
#include "features/security/presentation/security_icons.h"
#include "features/security/presentation/security_palette.h"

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
    const QColor onColor = SecurityPalette::onErrorContainer();

    auto* icon = new QLabel(this);
    icon->setPixmap(securityIcon(SecurityGlyph::warning, onColor, 20, devicePixelRatioF()));

    auto* text = new QLabel(message, this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(onColor.name()));

    m_close = new QToolButton(this);
    m_close->setIcon(QIcon(securityIcon(SecurityGlyph::close, onColor, 16, devicePixelRatioF())));
    m_close->setToolTip(QStringLiteral("Masquer"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QToolButton::clicked, this, [this] { m_cubit.dismissBanner(); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(text, 1, Qt::AlignVCenter);
    row->addWidget(m_close, 0, Qt::AlignVCenter);

    connect(&m_cubit, &StateHolderBase::stateChanged, this, &DeviceIntegrityBanner::follow);
    follow();
}

void DeviceIntegrityBanner::follow()
{
    setVisible(m_cubit.state().shouldShowBanner());
}

void DeviceIntegrityBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), SecurityPalette::errorContainer());
}

} // namespace korvane
