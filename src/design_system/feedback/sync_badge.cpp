/*
 * Turns a sync state into a colour, a glyph and a tooltip, and draws them as a small round badge.
 * The drawing is in paint(), which works from its arguments alone; paintEvent() merely passes it
 * the widget's own rectangle, state and theme colours. The state is given at construction, where
 * the tooltip and the fixed size are set from it and the diameter.
 */
#include "design_system/feedback/sync_badge.h"

#include "design_system/color/color_scheme.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"

#include <QPainter>

namespace korvane {

namespace {

AppIconGlyph syncBadgeGlyph(badge::SyncState state)
{
    switch (state) {
    case badge::SyncState::synced:
        return AppIconGlyph::Check;
    case badge::SyncState::syncing:
        return AppIconGlyph::Sync;
    case badge::SyncState::pending:
        return AppIconGlyph::Schedule;
    case badge::SyncState::conflict:
        return AppIconGlyph::ErrorOutline;
    case badge::SyncState::onlineOnly:
        return AppIconGlyph::Cloud;
    case badge::SyncState::failed:
        return AppIconGlyph::Refresh;
    }
    // Reached only by a value outside the listed states. There is no default case, so compilers
    // that check enum switches can point out a state added later.
    return AppIconGlyph::None;
}

} // namespace

SyncBadge::SyncBadge(badge::SyncState state, int diameter, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_diameter(diameter)
{
    setToolTip(tooltip(state));
    setFixedSize(sizeHint());
}

// Synced, conflict and failed have fixed opaque colours that stay the same in every theme; the
// other states follow the scheme.
QColor SyncBadge::color(badge::SyncState state, const ColorScheme& scheme)
{
    switch (state) {
    case badge::SyncState::synced:
        return QColor::fromRgba(0xFF1B873B);
    case badge::SyncState::syncing:
        return scheme.primary;
    case badge::SyncState::pending:
    // Pending and online-only share one colour, so only the glyph and the tooltip tell them apart.
    case badge::SyncState::onlineOnly:
        return scheme.outline;
    case badge::SyncState::conflict:
        return QColor::fromRgba(0xFFE08600);
    case badge::SyncState::failed:
        return QColor::fromRgba(0xFFC4221F);
    }
    return scheme.outline;
}

QString SyncBadge::tooltip(badge::SyncState state)
{
    switch (state) {
    case badge::SyncState::synced:
        return QStringLiteral("Synchronise");
    case badge::SyncState::syncing:
        return QStringLiteral("Synchronisation...");
    case badge::SyncState::pending:
        return QStringLiteral("En attente");
    case badge::SyncState::conflict:
        return QStringLiteral("Conflit a resoudre");
    case badge::SyncState::onlineOnly:
        return QStringLiteral("Disponible en ligne uniquement");
    case badge::SyncState::failed:
        return QStringLiteral("Echec — cliquer pour reessayer");
    }
    return QString();
}

void SyncBadge::paint(QPainter& painter, const QRectF& rect, badge::SyncState state, const ColorScheme& scheme)
{
    constexpr qreal ring = 1.5;
    const QColor stateColor = color(state, scheme);
    // The badge is the largest circle that fits, centred in the rectangle: 30 by 20 gives a
    // diameter of 20, starting 5 from the left.
    const qreal diameter = qMin(rect.width(), rect.height());
    const QRectF circle(rect.center().x() - diameter / 2, rect.center().y() - diameter / 2, diameter, diameter);
    // The painter may belong to a caller with drawing of its own, so its pen, brush and hints are
    // put back by the restore() at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft shadow one pixel down, drawn as a faint disc under the badge.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 20));
    // Half a pixel larger all round and shifted down, the shadow reaches 1.5 below the circle; a
    // caller that wants all of it must leave that room.
    painter.drawEllipse(circle.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(scheme.surface);
    painter.setPen(QPen(stateColor, ring));
    // Drawn over the shadow and filled with the surface colour, so just a rim of the shadow shows.
    // The inset of half the ring keeps the outline's outer edge on the circle.
    painter.drawEllipse(circle.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    // A badge of 20 gets an icon of 14, which leaves 3 on each side, ring included.
    const qreal iconSide = diameter * 0.7;
    AppIcon::paint(painter, syncBadgeGlyph(state),
        QRectF(circle.center().x() - iconSide / 2, circle.center().y() - iconSide / 2, iconSide, iconSide), stateColor);
    painter.restore();
}

QSize SyncBadge::sizeHint() const
{
    return QSize(m_diameter, m_diameter);
}

void SyncBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_state, AppTheme::of(this).colors());
}

} // namespace korvane

#include "moc_sync_badge.cpp"
