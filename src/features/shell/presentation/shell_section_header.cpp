/*
 * Paints a section title and, when it is collapsible, turns clicks into a change of its expanded
 * state. A pointer click and the Enter key, taken by ShellNavRow::takeRowKey, both arrive as the
 * button's clicked signal, which flips the state through setExpanded. The header hides no rows
 * itself: it repaints its chevron and emits expandedChanged for others to act on.
 */
#include "features/shell/presentation/shell_section_header.h"

#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_text_levels.h"
#include "features/shell/presentation/shell_nav_row.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

namespace korvane {

ShellSectionHeader::ShellSectionHeader(const QString& title, bool collapsible, QWidget* parent)
    : QAbstractButton(parent)
    , m_collapsible(collapsible)
{
    setText(title);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_collapsible) {
        // Like the rows, a click leaves the focus where it was; the keys reach it.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
    } else {
        // Without focus the title is also left out when the arrows look for a neighbouring row.
        setFocusPolicy(Qt::NoFocus);
    }
}

void ShellSectionHeader::keyPressEvent(QKeyEvent* event)
{
    if (!ShellNavRow::takeRowKey(this, event))
        QAbstractButton::keyPressEvent(event);
}

void ShellSectionHeader::setExpanded(bool expanded)
{
    // Setting the current value again emits nothing, so a listener that writes the state back does
    // not start a loop.
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    update();
    Q_EMIT expandedChanged(expanded);
}

// Used for both measuring and painting; the letter spacing widens the text, so another font would
// misplace the cut and the chevron.
QFont ShellSectionHeader::titleFont() const
{
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return font;
}

QSize ShellSectionHeader::sizeHint() const
{
    return QSize(200, QFontMetrics(titleFont()).height() + 16);
}

void ShellSectionHeader::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = AppTheme::of(this).colors();
    const QColor muted = DriveTextLevels::muted(scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The arrows stop on a header as on a row: it shows where the keyboard is as a row does.
    if (hasFocus()) {
        QColor tint = scheme.onSurface;
        tint.setAlphaF(0.06);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    painter.setFont(titleFont());
    painter.setPen(muted);
    const QFontMetrics metrics(titleFont());
    // Upper-cased for painting only: text() and the accessible name keep their own case.
    const QString title = text().toUpper();
    const int left = 12;
    // The 28 pixels kept on the right hold a gap of 4, the chevron's 16 and a margin of 8.
    const QRectF area(left, 0, width() - left - 28, height());
    painter.drawText(
        area, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(title, Qt::ElideRight, int(area.width())));
    if (!m_collapsible)
        return;
    // The chevron follows the title. In a header 200 wide the area is 160: a title of 60 puts it
    // at 76, and a cut one at 176, ending at 192.
    const int titleWidth = qMin(int(area.width()), metrics.horizontalAdvance(title));
    const QRectF chevron(left + titleWidth + 4, (height() - 16) / 2.0, 16, 16);
    AppIcon::paint(painter, m_expanded ? AppIconGlyph::ArrowDropDown : AppIconGlyph::ChevronRight, chevron, muted);
}

} // namespace korvane

#include "moc_shell_section_header.cpp"
