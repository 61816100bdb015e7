#include "design_system/feedback/empty_state.h"

#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

namespace {
constexpr int kIconSize = 64;
constexpr int kTextWidth = 420;
} // namespace

EmptyState::EmptyState(AppIconGlyph icon, const QString& title, const QString& subtitle, QWidget* action,
                       QWidget* parent)
    : QWidget(parent), m_glyph(icon), m_icon(new QLabel(this)), m_title(new QLabel(this)), m_action(action)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    outer->setSpacing(0);
    outer->addStretch(1);

    m_icon->setFixedSize(kIconSize, kIconSize);
    outer->addWidget(m_icon, 0, Qt::AlignHCenter);
    outer->addSpacing(16);

    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    m_title->setMaximumWidth(kTextWidth);
    m_title->setText(title);
    outer->addWidget(m_title, 0, Qt::AlignHCenter);

    if (!subtitle.isEmpty()) {
        m_subtitle = new QLabel(this);
        m_subtitle->setTextFormat(Qt::PlainText);
        m_subtitle->setAlignment(Qt::AlignHCenter);
        m_subtitle->setWordWrap(true);
        m_subtitle->setMaximumWidth(kTextWidth);
        m_subtitle->setText(subtitle);
        outer->addSpacing(8);
        outer->addWidget(m_subtitle, 0, Qt::AlignHCenter);
    }
    if (action) {
        action->setParent(this);
        outer->addSpacing(24);
        outer->addWidget(action, 0, Qt::AlignHCenter);
    }
    outer->addStretch(1);
    restyle();
}

void EmptyState::restyle()
{
    const AppTheme theme = AppTheme::of(this);
    m_icon->setPixmap(AppIcon::pixmap(m_glyph, kIconSize, theme.colors().outline, devicePixelRatioF()));
    DriveTypography::emptyTitle(theme).applyTo(m_title);
    if (m_subtitle)
        DriveTypography::emptySubtitle(theme).applyTo(m_subtitle);
}

void EmptyState::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

} // namespace korvane
