/*
 * Draws and drives a vertical list of checkable entries, of which at most one is selected. An
 * exclusive button group holds the selection, and each button carries its key as a property. A
 * click is passed on as a signal with that key, whereas a selection made from code moves the mark
 * without emitting it. The entries paint themselves from the theme and from their checked, hovered
 * and keyboard focus states.
 */
#include "features/settings/presentation/settings_rail.h"

#include "design_system/controls/text_label.h"
#include "design_system/theme/app_theme.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

SettingsRailEntry::SettingsRailEntry(AppIconGlyph glyph, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
{
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
}

QSize SettingsRailEntry::sizeHint() const
{
    // The 16 pixels are the rail's left and right margins of 8 each: 248 - 16 = 232, the width
    // left to the column.
    return QSize(SettingsRail::width - 16, 44);
}

void SettingsRailEntry::paintEvent(QPaintEvent*)
{
    const ColorScheme colors = AppTheme::of(this).colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Two pixels stay free above and below: at a height of 44 the fill is 40 high, and the bar, 6
    // further in at both ends, is 28.
    const QRectF area = QRectF(rect()).adjusted(0, 2, 0, -2);
    if (isChecked()) {
        QColor fill = colors.primary;
        fill.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(area, 8, 8);
        painter.setBrush(colors.primary);
        painter.drawRoundedRect(QRectF(area.left(), area.top() + 6, 3, area.height() - 12), 1.5, 1.5);
    } else if (m_hovered) {
        QColor fill = colors.onSurface;
        fill.setAlphaF(0.05);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(area, 8, 8);
    }
    const QColor ink = isChecked() ? colors.primary : colors.onSurfaceVariant;
    // At a height of 44 the icon starts at y = (44 - 20) / 2 = 12. It ends at x = 36; the text
    // starts at 48 and stops 8 before the right edge.
    AppIcon::paint(painter, m_glyph, QRectF(16, (height() - 20) / 2.0, 20, 20), ink);
    QFont font = TextLabel::style(AppTheme::of(this), TextLevel::labelLarge).font;
    font.setWeight(isChecked() ? QFont::Medium : QFont::Normal);
    painter.setFont(font);
    painter.setPen(isChecked() ? colors.onSurface : colors.onSurfaceVariant);
    painter.drawText(QRectF(48, 0, width() - 56, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (showsFocusRing()) {
        painter.setPen(QPen(colors.primary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), 8, 8);
    }
}

void SettingsRailEntry::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsRailEntry::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

namespace {
// The window or a menu giving the focus back leaves the entry as it was.
bool returnsAsItWas(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}
} // namespace

void SettingsRailEntry::focusInEvent(QFocusEvent* event)
{
    // The arrows move the focus between entries as OtherFocusReason: keys too.
    if (!returnsAsItWas(event->reason()))
        m_keyboardFocus = event->reason() != Qt::MouseFocusReason;
    QAbstractButton::focusInEvent(event);
}

void SettingsRailEntry::focusOutEvent(QFocusEvent* event)
{
    // Leaving for another window keeps the flag, so a ring brought by Tab shows again when the
    // focus comes back.
    if (!returnsAsItWas(event->reason()))
        m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

SettingsRail::SettingsRail(const QList<Entry>& entries, const QString& selected, QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("settingsRail"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 12, 8, 12);
    column->setSpacing(2);
    m_group->setExclusive(true);
    for (const Entry& entry : entries) {
        auto* button = new SettingsRailEntry(entry.glyph, entry.label, this);
        button->setObjectName(QStringLiteral("railEntry-") + entry.key);
        button->setProperty("sectionKey", entry.key);
        button->setChecked(entry.key == selected);
        m_group->addButton(button);
        column->addWidget(button);
        // clicked comes from a press, not from setChecked(), so select() cannot loop back through
        // this signal. The this-> is needed because the constructor's parameter hides the signal
        // of the same name.
        connect(button, &QAbstractButton::clicked, this, [this, key = entry.key] { Q_EMIT this->selected(key); });
    }
    column->addStretch(1);
}

void SettingsRail::select(const QString& key)
{
    // In an exclusive group the checked button ignores setChecked(false) and gives way only when
    // another is checked. The order of the entries therefore does not matter, and an unknown key
    // leaves the selection as it was.
    for (QAbstractButton* button : m_group->buttons())
        button->setChecked(button->property("sectionKey").toString() == key);
}

} // namespace korvane

#include "moc_settings_rail.cpp"
