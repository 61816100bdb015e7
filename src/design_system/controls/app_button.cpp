/*
 * A push button that paints itself from the theme, with optional icons, a loading state and a
 * fading hover layer. Layout starts from metrics() and labelFont(): contentWidth() sums the parts,
 * sizeHint() adds the padding, and contentLayout() places the same parts for paintEvent(), so
 * these must agree on what is shown. Loading does not disable the widget; mouse, keys, shortcut
 * and cursor each check m_loading themselves. Setters that can change the width call
 * updateGeometry() as well as update(), since a repaint alone would leave the layout with the old
 * size.
 */
#include "design_system/controls/app_button.h"

#include "design_system/controls/app_icon_button.h"
#include "design_system/support/motion.h"
#include "design_system/theme/app_theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <stdexcept>

namespace korvane {

namespace {
constexpr int kRadius = 10;
constexpr int kGap = 8;
const QColor kDestructiveRed = QColor::fromRgba(0xFFC62828);
} // namespace

AppButton::Metrics AppButton::metrics(AppButtonSize size)
{
    switch (size) {
    case AppButtonSize::Small:
        return { 12, 4, 32, 16 };
    case AppButtonSize::Medium:
        break;
    case AppButtonSize::Large:
        return { 24, 16, 52, 24 };
    }
    return { 16, 12, 44, 20 };
}

AppButton::AppButton(const QString& label, AppButtonVariant variant, QWidget* parent)
    : QAbstractButton(parent)
    , m_variant(variant)
    , m_hoverAnimation(new QVariantAnimation(this))
    , m_spinAnimation(new QVariantAnimation(this))
{
    // Icon-only buttons are a separate class, AppIconButton, made through iconButton().
    // setVariant() refuses this value too, so the painting code does not have to handle it.
    if (variant == AppButtonVariant::Icon)
        throw std::logic_error("AppButtonVariant.icon must be built via AppButton.icon() constructor");
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_hoverAnimation->setDuration(120);
    // The animation only writes m_hover, from 0 (away) to 1 (fully hovered); paintEvent() turns it
    // into opacity.
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_hover = v.toReal();
        update();
    });
    m_spinAnimation->setStartValue(0.0);
    m_spinAnimation->setEndValue(360.0);
    m_spinAnimation->setDuration(900);
    // Loops until stopped, so setLoading(false) has to end it.
    m_spinAnimation->setLoopCount(-1);
    connect(m_spinAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_spin = v.toReal();
        update();
    });
    refreshCursor();
}

AppIconButton* AppButton::iconButton(AppIconGlyph glyph, const QString& tooltip, QWidget* parent)
{
    // The Qt parent owns the button; without a parent the caller does. The tooltip also serves as
    // the accessible name, as no label is passed.
    auto* button = new AppIconButton(glyph, 20, parent);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

void AppButton::setLabel(const QString& label)
{
    setText(label);
    setAccessibleName(label);
    updateGeometry();
    update();
}

void AppButton::setVariant(AppButtonVariant variant)
{
    if (variant == AppButtonVariant::Icon)
        throw std::logic_error("AppButtonVariant.icon must be built via AppButton.icon() constructor");
    m_variant = variant;
    updateGeometry();
    update();
}

void AppButton::setSize(AppButtonSize size)
{
    m_size = size;
    updateGeometry();
    update();
}

void AppButton::setLoading(bool loading)
{
    m_loading = loading;
    // With reduced motion the spinner still appears but stands still, because painting it depends
    // on m_loading and not on the animation.
    if (loading && !Motion::reduced())
        m_spinAnimation->start();
    else
        m_spinAnimation->stop();
    refreshCursor();
    // Loading swaps the leading icon for a spinner and drops the trailing icon, so the width can
    // change.
    updateGeometry();
    update();
}

void AppButton::setLeadingIcon(AppIconGlyph glyph)
{
    m_leading = glyph;
    updateGeometry();
    update();
}

void AppButton::setTrailingIcon(AppIconGlyph glyph)
{
    m_trailing = glyph;
    updateGeometry();
    update();
}

void AppButton::setFullWidth(bool fullWidth)
{
    m_fullWidth = fullWidth;
    // Maximum keeps the button from growing past its size hint; Expanding lets it take the row's
    // spare width, with the content still centred.
    setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    updateGeometry();
}

void AppButton::refreshCursor()
{
    setCursor(isEnabled() && !m_loading ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool AppButton::event(QEvent* event)
{
    // A loading button's work is under way: its shortcut must not start it again.
    if (m_loading && event->type() == QEvent::Shortcut)
        return true;
    return QAbstractButton::event(event);
}

bool AppButton::hitButton(const QPoint& pos) const
{
    // The base class asks this on a mouse press, so answering false keeps a loading button from
    // going down or clicking.
    return !m_loading && QAbstractButton::hitButton(pos);
}

void AppButton::keyPressEvent(QKeyEvent* event)
{
    // Space and Select are the keys the base class presses on. Ignoring the event lets it travel
    // on to the parent widget.
    if (m_loading && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select)) {
        event->ignore();
        return;
    }
    if (pressOnEnter(this, event, !m_loading))
        return;
    // Arrow keys can carry the keypad flag with no modifier held, so it is masked out; otherwise a
    // plain arrow would count as a chord and stop moving the focus.
    const Qt::KeyboardModifiers chord = event->modifiers() & ~Qt::KeypadModifier;
    // The base button steps the focus on arrows whatever the modifiers; held with Alt
    // they are the window's way back or forward.
    const bool arrow = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right
        || event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (arrow && chord != Qt::NoModifier) {
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

QFont AppButton::labelFont() const
{
    const AppTheme theme = AppTheme::of(this);
    QFont font = theme.text().labelLarge.font;
    // Filled variants carry a heavier label. Measuring and painting both take this font, so a
    // change here keeps the label's box and its text in step.
    const bool filled = m_variant == AppButtonVariant::Primary || m_variant == AppButtonVariant::Destructive;
    font.setWeight(filled ? QFont::DemiBold : QFont::Medium);
    if (m_size == AppButtonSize::Large)
        font.setPixelSize(14);
    return font;
}

int AppButton::contentWidth() const
{
    const Metrics m = metrics(m_size);
    const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
    // With a 60 px label and 20 px icons at both ends the width is 20 + 8 + 60 + 8 + 20 = 116;
    // while loading it is 20 + 8 + 60 = 88.
    if (m_loading)
        return m.iconSize + kGap + labelWidth;
    int width = labelWidth;
    if (m_leading != AppIconGlyph::None)
        width += m.iconSize + kGap;
    if (m_trailing != AppIconGlyph::None)
        width += kGap + m.iconSize;
    return width;
}

QSize AppButton::sizeHint() const
{
    const Metrics m = metrics(m_size);
    // A large font or icon grows the button past its minimum height instead of being cut off.
    const int height = std::max(m.minHeight, 2 * m.paddingV + std::max(m.iconSize, QFontMetrics(labelFont()).height()));
    return { 2 * m.paddingH + contentWidth(), height };
}

QSize AppButton::minimumSizeHint() const
{
    // Stops layouts from squeezing the button below its full label.
    return sizeHint();
}

AppButton::ContentLayout AppButton::contentLayout() const
{
    const Metrics m = metrics(m_size);
    const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
    const qreal top = (height() - m.iconSize) / 2.0;
    // Centres the whole group, not the label alone: 88 px of content in a 200 px button starts at
    // x = 56. Rectangles left unset stay null, which tells paintEvent() to skip that part.
    qreal x = (width() - contentWidth()) / 2.0;
    ContentLayout layout;
    if (m_loading) {
        layout.spinner = QRectF(x, top, m.iconSize, m.iconSize);
        x += m.iconSize + kGap;
    } else if (m_leading != AppIconGlyph::None) {
        layout.leading = QRectF(x, top, m.iconSize, m.iconSize);
        x += m.iconSize + kGap;
    }
    layout.label = QRectF(x, 0, labelWidth, height());
    x += labelWidth;
    if (!m_loading && m_trailing != AppIconGlyph::None)
        layout.trailing = QRectF(x + kGap, top, m.iconSize, m.iconSize);
    return layout;
}

QColor AppButton::backgroundColor() const
{
    const ColorScheme c = AppTheme::of(this).colors();
    switch (m_variant) {
    case AppButtonVariant::Primary:
        // A button disabled while loading keeps its full colour, so the spinner does not sit on a
        // greyed fill.
        return isEnabled() || m_loading ? c.primary : withAlpha(c.onSurface, 0.12);
    case AppButtonVariant::Destructive:
        return isEnabled() || m_loading ? kDestructiveRed : withAlpha(c.onSurface, 0.12);
    default:
        return Qt::transparent;
    }
}

QColor AppButton::foregroundColor() const
{
    const ColorScheme c = AppTheme::of(this).colors();
    if (!isEnabled() && !m_loading)
        return withAlpha(c.onSurface, 0.38);
    switch (m_variant) {
    case AppButtonVariant::Primary:
        return c.onPrimary;
    case AppButtonVariant::Destructive:
        return c.onError;
    default:
        // The error tone reaches only the variants without a fill; the filled ones have returned
        // above.
        return m_errorTone ? c.error : c.primary;
    }
}

void AppButton::setErrorTone(bool errorTone)
{
    if (m_errorTone == errorTone)
        return;
    m_errorTone = errorTone;
    update();
}

QColor AppButton::spinnerColor() const
{
    const ColorScheme c = AppTheme::of(this).colors();
    const bool filled = m_variant == AppButtonVariant::Primary || m_variant == AppButtonVariant::Destructive;
    return filled ? c.onPrimary : c.primary;
}

void AppButton::animateHover(qreal to)
{
    // Starts from the current value, so a pointer that leaves halfway through the fade does not
    // make the layer jump.
    Motion::animate(m_hoverAnimation, m_hover, to);
}

void AppButton::enterEvent(QEnterEvent* event)
{
    animateHover(1.0);
    QAbstractButton::enterEvent(event);
}

void AppButton::leaveEvent(QEvent* event)
{
    animateHover(0.0);
    QAbstractButton::leaveEvent(event);
}

void AppButton::focusInEvent(QFocusEvent* event)
{
    m_focusRing.focusIn(this, event);
    QAbstractButton::focusInEvent(event);
}

void AppButton::focusOutEvent(QFocusEvent* event)
{
    m_focusRing.focusOut(this, event);
    QAbstractButton::focusOutEvent(event);
}

void AppButton::changeEvent(QEvent* event)
{
    // Both changes can alter the measured label, so the layout must ask for the size again.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        updateGeometry();
    // Catches enabling and disabling from anywhere, including through a parent widget.
    if (event->type() == QEvent::EnabledChange)
        refreshCursor();
    QAbstractButton::changeEvent(event);
}

void AppButton::paintEvent(QPaintEvent*)
{
    const ColorScheme c = AppTheme::of(this).colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres a 1 px outline on whole pixels, which keeps it sharp and inside
    // the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    const QColor background = backgroundColor();
    const QColor foreground = foregroundColor();
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(frame, kRadius, kRadius);

    if (m_variant == AppButtonVariant::Secondary) {
        p.setPen(QPen(isEnabled() || m_loading ? c.outline : withAlpha(c.onSurface, 0.12), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, kRadius, kRadius);
    }

    // State layer: the content colour at 8 % on hover, 12 % while pressed.
    if (isEnabled() && !m_loading) {
        // Pressing replaces the hover layer and does not add to it. Halfway through the fade the
        // opacity is 0.04.
        const qreal layer = isDown() ? 0.12 : 0.08 * m_hover;
        if (layer > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(foreground, layer));
            p.drawRoundedRect(frame, kRadius, kRadius);
        }
    }
    if (m_focusRing.shows(this)) {
        // On a filled button a ring in the fill's own colour does not show; the label's
        // colour, a little inside the edge, does.
        const bool filled = m_variant == AppButtonVariant::Primary || m_variant == AppButtonVariant::Destructive;
        const qreal inset = filled ? 3 : 1;
        p.setPen(QPen(filled ? foreground : c.primary, 2));
        p.setBrush(Qt::NoBrush);
        // The radius shrinks with the inset so the ring's corners run parallel to the button's: 10
        // - 3 = 7 on a filled one.
        p.drawRoundedRect(frame.adjusted(inset, inset, -inset, -inset), kRadius - inset, kRadius - inset);
    }

    const ContentLayout layout = contentLayout();
    if (m_loading) {
        // Half of the 2 px stroke falls outside the arc's path, so the inset keeps it within the
        // spinner's square.
        const QRectF arc = layout.spinner.adjusted(1, 1, -1, -1);
        p.setPen(QPen(spinnerColor(), 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign
        // makes it turn clockwise: a spin of 90 starts at -1440. The 270 degree span leaves a
        // quarter open, which makes the turning visible.
        p.drawArc(arc, qRound(-m_spin * 16), 270 * 16);
    }
    if (!layout.leading.isNull())
        AppIcon::paint(p, m_leading, layout.leading, foreground);
    if (!layout.trailing.isNull())
        AppIcon::paint(p, m_trailing, layout.trailing, foreground);
    p.setFont(labelFont());
    p.setPen(foreground);
    p.drawText(layout.label, Qt::AlignCenter | Qt::TextSingleLine, text());
}

void openMenuOnPress(QAbstractButton* button, QMenu* menu)
{
    // With the menu as context, the connection ends when either the menu or the button is
    // destroyed, so the captured pointers are not used afterwards. popup() returns at once and
    // does not block the click handler; the menu opens at the button's lower left corner.
    QObject::connect(button, &QAbstractButton::clicked, menu, [button, menu] {
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
}

} // namespace korvane

#include "moc_app_button.cpp"
