/*
 * Draws a round icon button whose badge mirrors an integer held elsewhere. Each stateChanged from
 * the holder runs follow, which copies the count into m_shown, rewrites the tooltip and accessible
 * name and asks for a repaint. paintEvent then works from that copy, not from the holder. Entering
 * and leaving only flip the hover flag and repaint.
 */
#include "features/collaboration/presentation/notification_bell.h"

#include "core/common/state_holder.h"
#include "design_system/theme/app_theme.h"
#include "features/collaboration/presentation/collaboration_icons.h"
#include "features/collaboration/presentation/collaboration_widgets.h"

#include <QEnterEvent>
#include <QPainter>

namespace korvane {

namespace {
constexpr int kBellSide = 40;
constexpr int kBellIconSize = 22;
} // namespace

NotificationBell::NotificationBell(StateHolder<int>& count, QWidget* parent)
    : QAbstractButton(parent)
    , m_count(&count)
{
    setObjectName(QStringLiteral("notificationBell"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    connect(&count, &StateHolderBase::stateChanged, this, &NotificationBell::follow);
    // The signal reports changes only, so the count the holder already has is taken here by hand.
    follow();
}

QString NotificationBell::badgeText(int count)
{
    // Zero and negative counts give an empty text, which paintEvent takes as no badge. 99 stays
    // "99"; 100 becomes "99+".
    if (count <= 0)
        return {};
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

void NotificationBell::follow()
{
    // m_count is a QPointer: a destroyed holder reads as null and counts as 0.
    m_shown = m_count ? m_count->state() : 0;
    const QString tooltip = m_shown > 0
        ? QStringLiteral("Notifications (%1 non lue%2)").arg(m_shown).arg(m_shown > 1 ? QStringLiteral("s") : QString())
        : QStringLiteral("Notifications");
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    update();
}

QSize NotificationBell::sizeHint() const
{
    return { kBellSide, kBellSide };
}

void NotificationBell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme colors = AppTheme::of(this).colors();
    paintRoundButtonHighlight(painter, *this, m_hovered, 2);
    const QPointF iconAt((width() - kBellIconSize) / 2.0, (height() - kBellIconSize) / 2.0);
    painter.drawPixmap(iconAt,
        collaborationIcon(CollaborationGlyph::bell, colors.onSurfaceVariant, kBellIconSize, devicePixelRatioF()));
    const QString text = badgeText(m_shown);
    if (text.isEmpty())
        return;
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    // A text 6 px wide gives 14, raised to 16: a full circle at radius 8. One of 20 px gives a 28
    // px pill. The right edge stays 2 px inside the button, so the badge grows leftwards.
    const qreal badgeWidth = std::max<qreal>(16, textWidth + 8);
    const QRectF badge(width() - badgeWidth - 2, 3, badgeWidth, 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.error);
    painter.drawRoundedRect(badge, 8, 8);
    painter.setPen(colors.onError);
    painter.drawText(badge, Qt::AlignCenter, text);
}

void NotificationBell::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NotificationBell::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace korvane

#include "moc_notification_bell.cpp"
