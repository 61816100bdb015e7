/*
 * Lays out a list row from child widgets in one horizontal layout and paints only the highlight
 * and the focus ring itself. Setters store their value and then go through restyle(), which
 * recolours texts and icons, or rebuildTrailing(), which replaces the element at the right end and
 * restyles afterwards. acceptsTap() is the single gate for the pointing cursor, tab focus,
 * highlight, mouse and keys, so these agree on whether the row is pressable. A press is remembered
 * in m_pressed and becomes clicked() on release, while a switch row forwards its switch's
 * toggled() instead.
 */
#include "design_system/controls/app_list_tile.h"

#include "design_system/support/keyboard_focus.h"

#include "design_system/controls/app_switch.h"
#include "design_system/theme/app_theme.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

namespace {
const QColor kTileDestructiveRed = QColor::fromRgba(0xFFC62828);
constexpr int kLeadingIconSize = 24;
constexpr int kChevronSize = 20;
} // namespace

AppListTile::AppListTile(const QString& title, AppListTileVariant variant, QWidget* parent)
    : QWidget(parent)
    , m_variant(variant)
    , m_row(new QHBoxLayout(this))
    , m_title(new QLabel(this))
    , m_subtitle(new QLabel(this))
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const bool compact = variant == AppListTileVariant::Compact;
    m_row->setContentsMargins(12, compact ? 4 : 6, 12, compact ? 4 : 6);
    m_row->setSpacing(compact ? 12 : 16);

    if (variant == AppListTileVariant::WithCheckbox) {
        // Shown unticked and inert: the row has no parameters for it.
        m_checkBox = new QCheckBox(this);
        m_checkBox->setObjectName(QStringLiteral("tileCheckBox"));
        // Presses fall through to the row, and acceptsTap() refuses this variant, so neither mouse
        // nor keyboard can tick the box.
        m_checkBox->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_checkBox->setFocusPolicy(Qt::NoFocus);
        m_checkBox->setFixedSize(kLeadingIconSize, kLeadingIconSize); // texts line up with icon rows
        m_row->addWidget(m_checkBox, 0, Qt::AlignVCenter);
    } else {
        m_leadingIcon = new QLabel(this);
        m_leadingIcon->setFixedSize(kLeadingIconSize, kLeadingIconSize);
        m_leadingIcon->hide();
        m_row->addWidget(m_leadingIcon, 0, Qt::AlignVCenter);
    }

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    m_title->setObjectName(QStringLiteral("tileTitle"));
    m_subtitle->setObjectName(QStringLiteral("tileSubtitle"));
    // Plain text shows markup in a title literally. Letting mouse events through makes a press on
    // the words reach the row's own handlers.
    for (QLabel* label : { m_title, m_subtitle }) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    m_title->setText(title);
    m_subtitle->hide();
    // The texts take all the spare width, which pushes the trailing element to the right edge.
    m_row->addLayout(texts, 1);
    setAccessibleName(title);
    rebuildTrailing();
    restyle();
}

void AppListTile::setTitle(const QString& title)
{
    m_title->setText(title);
    setAccessibleName(title);
    if (m_switch)
        m_switch->setAccessibleName(title);
}

void AppListTile::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    // sizeHint() reads this hidden state to choose between its one-line and two-line heights, and
    // the fixed vertical policy makes that hint the row's height, hence the updateGeometry() call.
    m_subtitle->setVisible(!subtitle.isEmpty());
    updateGeometry();
}

void AppListTile::setLeadingIcon(AppIconGlyph glyph)
{
    m_glyph = glyph;
    restyle();
}

void AppListTile::setIconColor(const QColor& color)
{
    m_iconColor = color;
    restyle();
}

// Passing null removes the custom widget and brings back the variant's own element.
// rebuildTrailing() must run after m_customTrailing has changed: it compares the two pointers to
// see that the widget now in the layout is outdated.
void AppListTile::setTrailing(QWidget* trailing)
{
    if (m_customTrailing)
        m_customTrailing->deleteLater();
    m_customTrailing = trailing;
    rebuildTrailing();
}

void AppListTile::setSwitchValue(std::optional<bool> value)
{
    m_switchValue = value;
    if (m_switch) {
        // A value set by the program must not come back as toggled(), which stands for the user's
        // changes. The thumb still moves, because the switch follows setChecked() through a
        // virtual call and not through the signal. No value counts as off.
        const QSignalBlocker block(m_switch);
        m_switch->setChecked(value.value_or(false));
    }
}

void AppListTile::setInteractive(bool interactive)
{
    const bool had = m_interactive;
    m_interactive = interactive;
    // The chevron exists only on interactive rows, so the trailing element is rebuilt only when
    // the flag really changes.
    if (had != m_interactive)
        rebuildTrailing();
    setCursor(acceptsTap() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(acceptsTap() ? Qt::TabFocus : Qt::NoFocus);
}

void AppListTile::setDestructive(bool destructive)
{
    m_destructive = destructive;
    restyle();
}

bool AppListTile::acceptsTap() const
{
    return isEnabled() && m_interactive && m_variant != AppListTileVariant::WithSwitch
        && m_variant != AppListTileVariant::WithCheckbox;
}

void AppListTile::rebuildTrailing()
{
    // A custom widget still in use is kept. Anything else in the slot, a switch, a chevron or a
    // replaced custom widget, leaves the layout at once and is deleted when control returns to the
    // event loop.
    if (m_trailing && m_trailing != m_customTrailing) {
        m_row->removeWidget(m_trailing);
        m_trailing->deleteLater();
    }
    m_trailing = nullptr;
    // Cleared before a new element is chosen, since setTitle(), setSwitchValue() and restyle()
    // take a non-null pointer to mean that the element is on the row.
    m_switch = nullptr;
    m_chevron = nullptr;
    if (m_customTrailing) {
        m_trailing = m_customTrailing;
    } else if (m_variant == AppListTileVariant::WithSwitch) {
        m_switch = new AppSwitch(this);
        m_switch->setObjectName(QStringLiteral("tileSwitch"));
        // Set before the connection below, so restoring the stored value emits no toggled().
        m_switch->setChecked(m_switchValue.value_or(false));
        m_switch->setAccessibleName(m_title->text());
        connect(m_switch, &AppSwitch::toggled, this, &AppListTile::toggled);
        m_trailing = m_switch;
    } else if (m_variant != AppListTileVariant::WithCheckbox && m_interactive) {
        m_chevron = new QLabel(this);
        m_chevron->setObjectName(QStringLiteral("tileChevron"));
        m_chevron->setFixedSize(kChevronSize, kChevronSize);
        m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_trailing = m_chevron;
    }
    if (m_trailing)
        m_row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    restyle();
}

QColor AppListTile::titleColor() const
{
    // Destructive red wins over the disabled look, so such a title does not fade when the row is
    // disabled.
    if (m_destructive)
        return kTileDestructiveRed;
    const ColorScheme c = AppTheme::of(this).colors();
    return isEnabled() ? c.onSurface : withAlpha(c.onSurface, 0.4);
}

QColor AppListTile::iconColor() const
{
    if (m_destructive)
        return kTileDestructiveRed;
    // The order is destructive red, then the caller's colour, then the theme's.
    if (m_iconColor.isValid())
        return m_iconColor;
    return AppTheme::of(this).colors().onSurfaceVariant;
}

void AppListTile::restyle()
{
    const AppTheme theme = AppTheme::of(this);
    const bool compact = m_variant == AppListTileVariant::Compact;
    (compact ? theme.text().bodyMedium : theme.text().bodyLarge).withColor(titleColor()).applyTo(m_title);
    (compact ? theme.text().bodySmall : theme.text().bodyMedium)
        .withColor(theme.colors().onSurfaceVariant)
        .applyTo(m_subtitle);
    // The label is null on check box rows. Pixmaps have their colour baked in, so they are drawn
    // anew on each restyle, at the screen's pixel ratio to stay sharp.
    if (m_leadingIcon) {
        m_leadingIcon->setVisible(m_glyph != AppIconGlyph::None);
        m_leadingIcon->setPixmap(
            AppIcon::pixmap(m_glyph, kLeadingIconSize, iconColor(), m_leadingIcon->devicePixelRatioF()));
    }
    if (m_chevron) {
        m_chevron->setPixmap(AppIcon::pixmap(
            AppIconGlyph::ChevronRight, kChevronSize, theme.colors().onSurfaceVariant, m_chevron->devicePixelRatioF()));
    }
    update();
}

QSize AppListTile::sizeHint() const
{
    const bool compact = m_variant == AppListTileVariant::Compact;
    // isHidden() reports only an explicit hide, so the answer is right even before the row is
    // first shown; isVisible() would be false then.
    const bool twoLines = !m_subtitle->isHidden();
    const int minHeight = compact ? (twoLines ? 48 : 36) : (twoLines ? 60 : 48);
    QSize hint = QWidget::sizeHint();
    // The minimum is a floor: a standard one-line row whose layout asks for 40 gets 48, while one
    // that asks for 70 keeps 70.
    hint.setHeight(std::max(hint.height(), minHeight));
    return hint;
}

void AppListTile::paintEvent(QPaintEvent*)
{
    if (!acceptsTap())
        return;
    const bool hovered = underMouse();
    if (!hovered && !m_pressed && !hasFocus())
        return;
    const ColorScheme c = AppTheme::of(this).colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // With focus alone the fill has zero alpha, which leaves just the ring below.
    p.setBrush(withAlpha(c.onSurface, m_pressed ? 0.1 : (hovered ? 0.05 : 0.0)));
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(area, 8, 8);
    if (hasFocus() && !m_focusFromPointer) {
        p.setPen(QPen(c.primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(area.adjusted(1, 1, -1, -1), 7, 7);
    }
}

void AppListTile::focusInEvent(QFocusEvent* event)
{
    // Reasons that are neither mouse nor keyboard leave the flag alone, so focus that returns from
    // elsewhere keeps the look it had.
    if (event->reason() == Qt::MouseFocusReason)
        m_focusFromPointer = true;
    else if (KeyboardFocusRing::fromKeyboard(event->reason()))
        m_focusFromPointer = false;
    QWidget::focusInEvent(event);
}

void AppListTile::mousePressEvent(QMouseEvent* event)
{
    if (acceptsTap() && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void AppListTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed && event->button() == Qt::LeftButton) {
        // Cleared wherever the button is released, so dragging off the row cancels the press
        // without leaving the highlight on.
        m_pressed = false;
        update();
        // Asked again because the row may have been disabled or made non-interactive between press
        // and release.
        if (acceptsTap() && rect().contains(event->position().toPoint())) {
            Q_EMIT clicked();
        }
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void AppListTile::keyPressEvent(QKeyEvent* event)
{
    if (acceptsTap()
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppListTile::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::PaletteChange) {
        // Enabling or disabling changes the title colour and also acceptsTap(), so the cursor is
        // chosen again as well.
        restyle();
        setCursor(acceptsTap() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QWidget::changeEvent(event);
}

} // namespace korvane

#include "moc_app_list_tile.cpp"
