/*
 * Draws a whole drive card by hand in one paint pass, without child widgets, and leaves press
 * handling to QAbstractButton. The static helpers turn a drive into its title, usage text and
 * colour level, and the first two also feed the accessible name and description. Hover is kept in
 * a flag by the enter and leave handlers, which ask for a repaint.
 */
#include "features/files/presentation/drive_selector_card.h"

#include "core/common/file_name_bytes.h"
#include "core/utils/format_bytes.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_surfaces.h"

#include <QPainter>
#include <QPainterPath>

namespace korvane {

namespace {
constexpr int kCardAvatar = 40;
constexpr int kCardPadding = 16;
} // namespace

// Keeps its own copy of the drive, so the card does not depend on the list it was built from.
DriveSelectorCard::DriveSelectorCard(const Drive& drive, QWidget* parent)
    : QAbstractButton(parent)
    , m_drive(drive)
{
    setCursor(Qt::PointingHandCursor);
    // Focus comes from the keyboard and not from a click; as focus tints the card, a mouse press
    // does not leave it tinted once the pointer has gone.
    setFocusPolicy(Qt::TabFocus);
    // Painted text is invisible to assistive tools, so the same strings are given to them here.
    setAccessibleName(titleFor(drive));
    setAccessibleDescription(usageText(drive));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
}

// A drive without a name is titled by its type, and a type other than personal gets the
// organisation title.
QString DriveSelectorCard::titleFor(const Drive& drive)
{
    if (!drive.name.isEmpty())
        return displayName(drive.name);
    return drive.type == DriveType::personal ? QStringLiteral("Mon drive personnel")
                                             : QStringLiteral("Drive organisation");
}

QString DriveSelectorCard::usageText(const Drive& drive)
{
    // The ratio is a fraction, shown as a percentage with one decimal: 0.756 gives "75.6%".
    return formatBytes(drive.usedBytes) + QStringLiteral(" / ") + formatBytes(drive.quotaBytes) + QStringLiteral(" (")
        + QString::number(drive.usageRatio() * 100.0, 'f', 1) + QStringLiteral("%)");
}

QString DriveSelectorCard::usageLevel(double ratio)
{
    // The higher limit is tested first and both limits are exclusive: 0.95 gives "error", exactly
    // 0.9 gives "orange" and exactly 0.75 gives "primary".
    if (ratio > 0.9)
        return QStringLiteral("error");
    if (ratio > 0.75)
        return QStringLiteral("orange");
    return QStringLiteral("primary");
}

QSize DriveSelectorCard::sizeHint() const
{
    return QSize(480, kHeight);
}

void DriveSelectorCard::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    const ColorScheme& scheme = theme.colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side, so the 1 px outline falls on whole pixels and is not cut
    // at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(scheme.outlineVariant, 1));
    painter.setBrush(m_hovered || hasFocus() ? blendOver(DriveSurfaces::raised(scheme), withAlpha(scheme.primary, 0.06))
                                             : DriveSurfaces::raised(scheme));
    painter.drawRoundedRect(box, 12, 12);

    const bool personal = m_drive.type == DriveType::personal;
    // With a height of 76 the circle starts at y 18 and spans x 16 to 56; the inset of 10 below
    // leaves a 20 px icon.
    const QRectF avatar(kCardPadding, (height() - kCardAvatar) / 2.0, kCardAvatar, kCardAvatar);
    painter.setPen(Qt::NoPen);
    painter.setBrush(personal ? scheme.primaryContainer : scheme.secondaryContainer);
    painter.drawEllipse(avatar);
    AppIcon::paint(painter, personal ? AppIconGlyph::Person : AppIconGlyph::Business, avatar.adjusted(10, 10, -10, -10),
        personal ? scheme.onPrimaryContainer : scheme.onSecondaryContainer);

    const int left = int(avatar.right()) + 16;
    const int chevron = 24;
    const int right = width() - kCardPadding - chevron - 8;
    // In a 480 px card the text runs from 72 to 432, so 360 px. The clamp keeps a very narrow card
    // from yielding a negative width.
    const int textWidth = qMax(0, right - left);
    const QFont titleFont = theme.text().titleMedium.font;
    const QFont usageFont = theme.text().bodySmall.font;
    const int titleHeight = QFontMetrics(titleFont).height();
    const int usageHeight = QFontMetrics(usageFont).height();
    // Centres the title, the usage line, a gap of 6 and the bar of 4 as one block. With line
    // heights of 24 and 16, top is 13 and the bar ends at 63, leaving 13 below.
    const int top = (height() - titleHeight - usageHeight - 4 - 6) / 2;
    painter.setFont(titleFont);
    painter.setPen(scheme.onSurface);
    // The font must be set before this, because the painter's metrics decide where the title is
    // elided.
    painter.drawText(QRect(left, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        painter.fontMetrics().elidedText(titleFor(m_drive), Qt::ElideRight, textWidth));
    painter.setFont(usageFont);
    painter.setPen(scheme.onSurfaceVariant);
    painter.drawText(QRect(left, top + titleHeight, textWidth, usageHeight),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        painter.fontMetrics().elidedText(usageText(m_drive), Qt::ElideRight, textWidth));

    const double ratio = m_drive.usageRatio();
    const QRectF track(left, top + titleHeight + usageHeight + 6, textWidth, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.surfaceContainerHighest);
    painter.drawRoundedRect(track, 2, 2);
    const QString level = usageLevel(ratio);
    // Orange is a fixed colour; the other two levels follow the theme's scheme.
    const QColor fill = level == QLatin1String("error") ? scheme.error
        : level == QLatin1String("orange")              ? QColor(0xFF, 0x98, 0x00)
                                                        : scheme.primary;
    // The fill is the ratio's part of the track: 0.5 of 360 px is 180 px. At zero only the empty
    // track shows.
    if (ratio > 0) {
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * ratio, track.height()), 2, 2);
    }
    AppIcon::paint(painter, AppIconGlyph::ChevronRight,
        QRectF(width() - kCardPadding - chevron, (height() - chevron) / 2.0, chevron, chevron),
        scheme.onSurfaceVariant);
}

void DriveSelectorCard::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    // The flag shows only through paintEvent, so the card has to ask for a repaint.
    update();
    QAbstractButton::enterEvent(event);
}

void DriveSelectorCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace korvane

#include "moc_drive_selector_card.cpp"
