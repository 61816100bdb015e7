/*
 * Draws one toast card and places it in its window. The widget is larger than the card by the
 * shadow margins, so code working in window coordinates must add or subtract them. The card's size
 * follows from the message and the label's font, and is worked out afresh for layout, painting and
 * hit tests. Slot and slide offset together give the position: setSlot changes the first, the
 * entrance animation the second, and both go through applyPosition. Mouse events on the shadow are
 * passed to the widget beneath.
 */
#include "design_system/toast/toast_view.h"

#include "design_system/controls/app_icon_button.h"
#include "design_system/support/shadow_painter.h"
#include "design_system/support/shape_paths.h"
#include "design_system/theme/app_theme.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace korvane {

namespace {
// Room for the shadow (blur 20, 6 down) around the card.
constexpr QMargins kShadowMargins(20, 14, 20, 28);
constexpr int kIconPatch = 28; // 20 px icon with 4 around it
constexpr int kCardRadius = 16;
constexpr QMargins kCardPadding(12, 12, 8, 12);
constexpr int kToastGap = 8;
constexpr int kCloseSide = 28;
} // namespace

ToastView::ToastView(const ToastSpec& spec, QWidget* window)
    : QWidget(window)
    , m_spec(spec)
    , m_message(new QLabel(this))
    , m_close(new AppIconButton(AppIconGlyph::Close, 16, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // Read as one live message; the row inside is not a separate node.
    setAccessibleName(spec.message);
    setAccessibleDescription(spec.message);

    m_message->setObjectName(QStringLiteral("toastMessage"));
    m_close->setObjectName(QStringLiteral("toastClose"));
    // Markup in a message is shown literally rather than interpreted.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setText(spec.message);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_message->setTextInteractionFlags(Qt::NoTextInteraction);
    m_message->setContentsMargins(0, 6, 0, 0); // first line level with the icon

    m_close->setButtonSize(kCloseSide);
    m_close->setToolTip(QStringLiteral("Fermer"));
    connect(m_close, &AppIconButton::clicked, this, &ToastView::closeRequested);

    auto* row = new QHBoxLayout(this);
    // The icon is painted, not laid out, so the left margin reserves its place: 20 + 12 + 28 + 8 =
    // 68 pixels before the text.
    row->setContentsMargins(kShadowMargins.left() + kCardPadding.left() + kIconPatch + kToastGap,
        kShadowMargins.top() + kCardPadding.top(), kShadowMargins.right() + kCardPadding.right(),
        kShadowMargins.bottom() + kCardPadding.bottom());
    row->setSpacing(4);
    row->addWidget(m_message, 1, Qt::AlignTop);
    row->addWidget(m_close, 0, Qt::AlignTop);
    // Comes before the resize, because cardSize() measures with the font set here.
    restyle();
    resize(kShadowMargins.left() + cardSize().width() + kShadowMargins.right(),
        kShadowMargins.top() + cardSize().height() + kShadowMargins.bottom());
}

QSize ToastView::cardSize() const
{
    const QFontMetrics fm(m_message->font());
    // Adds up to 12 + 28 + 8 + 4 + 28 + 8 = 88, which leaves the text at most 232 of the 320
    // pixels. The 4 is the row's spacing and must change with it. A message 100 pixels wide gets
    // 104 for its text and a card 192 wide.
    const int fixed = kCardPadding.left() + kIconPatch + kToastGap + 4 + kCloseSide + kCardPadding.right();
    // As narrow as the message allows, at most 320 wide.
    const int textWidth = std::min(fm.horizontalAdvance(m_spec.message) + 4, kMaxCardWidth - fixed);
    const int width = fixed + textWidth;
    const int textHeight = m_message->heightForWidth(textWidth);
    // The icon patch and the close button set a floor of 28, so a card is at least 12 + 28 + 12 =
    // 52 pixels high.
    const int contentHeight = std::max({ kIconPatch, kCloseSide, textHeight });
    return { width, kCardPadding.top() + contentHeight + kCardPadding.bottom() };
}

void ToastView::restyle()
{
    const AppTheme theme = AppTheme::of(parentWidget());
    theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant).applyTo(m_message);
    update();
}

void ToastView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

void ToastView::setSlot(int index)
{
    m_slot = index;
    applyPosition();
}

QPoint ToastView::cardTopLeftInWindow() const
{
    const QWidget* window = parentWidget();
    const int right = (window ? window->width() : 0) - kEdgeOffset;
    // In a window 1000 wide, a 320 wide card in slot 2 has its corner at x = 984 - 320 = 664 and y
    // = 16 + 160 = 176. The slide offset is left out, so this is the resting place even during the
    // entrance.
    return { right - cardSize().width(), kEdgeOffset + kSlotPitch * m_slot };
}

QRect ToastView::cardGeometry() const
{
    return { cardTopLeftInWindow(), cardSize() };
}

void ToastView::applyPosition()
{
    const QSize card = cardSize();
    resize(kShadowMargins.left() + card.width() + kShadowMargins.right(),
        kShadowMargins.top() + card.height() + kShadowMargins.bottom());
    const QPoint topLeft = cardTopLeftInWindow();
    // Steps back by the shadow margins so that the card, not the widget, lands on its slot: a card
    // at (664, 176) puts the widget at (644, 162). The slide moves it sideways only.
    move(topLeft.x() - kShadowMargins.left() + qRound(m_slideOffset), topLeft.y() - kShadowMargins.top());
}

void ToastView::playEntrance()
{
    QAccessibleEvent announce(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);

    auto* opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(0.0);
    setGraphicsEffect(opacity);
    m_entrance = new QVariantAnimation(this);
    m_entrance->setDuration(220);
    m_entrance->setEasingCurve(QEasingCurve::OutCubic);
    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    // A 320 wide card starts 384 pixels to the right of its place; as it rests 16 from the edge,
    // its left side begins 48 pixels outside the window.
    const qreal travel = 1.2 * cardSize().width();
    connect(m_entrance, &QVariantAnimation::valueChanged, this, [this, opacity, travel](const QVariant& value) {
        const qreal t = value.toReal();
        m_slideOffset = (1.0 - t) * travel;
        opacity->setOpacity(t);
        // Going through applyPosition() lets a slot change or window resize during the slide take
        // effect without disturbing it.
        applyPosition();
    });
    connect(m_entrance, &QVariantAnimation::finished, this, [this] {
        m_slideOffset = 0;
        // Passing null also deletes the effect that the lambda above captured. That is why it
        // happens on finished, after the last value has been delivered.
        setGraphicsEffect(nullptr); // sharper text once settled
        applyPosition();
    });
    m_slideOffset = travel;
    applyPosition();
    m_entrance->start(QAbstractAnimation::DeleteWhenStopped);
}

// The shadow around the card is drawn by this widget but is not part of the toast: a
// click there belongs to what the shadow lies over.
bool ToastView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        const QRect card(QPoint(kShadowMargins.left(), kShadowMargins.top()), cardSize());
        // Once a press has gone to a widget below, its moves and release go there too, even over
        // the card, so that widget sees a complete drag. A new press is judged by its own
        // position.
        const bool followsPress = m_passedTo && event->type() != QEvent::MouseButtonPress
            && event->type() != QEvent::MouseButtonDblClick;
        if ((followsPress || !card.contains(mouse.position().toPoint())) && passToWidgetBelow(mouse))
            return true;
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

bool ToastView::passToWidgetBelow(const QMouseEvent& mouse)
{
    QWidget* window = parentWidget();
    if (!window)
        return false;
    const QPoint inWindow = mapTo(window, mouse.position().toPoint());
    QWidget* target = m_passedTo;
    if (!target) {
        // Looked up with this toast out of the way, so the widget found is the one below.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        target = window->childAt(inWindow);
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    // With nothing suitable underneath, the event falls back to this widget's normal handling.
    if (!target || target == this || isAncestorOf(target))
        return false;
    // The target is held until the last button is up: releasing one of two pressed buttons keeps
    // it. If it is destroyed meanwhile, the QPointer reads null and the next event looks up a new
    // one.
    if (mouse.type() == QEvent::MouseButtonPress || mouse.type() == QEvent::MouseButtonDblClick)
        m_passedTo = target;
    else if (mouse.type() == QEvent::MouseButtonRelease && mouse.buttons() == Qt::NoButton)
        m_passedTo = nullptr;
    // The local position is remapped to the target, while scene and global positions stay valid as
    // they are.
    QMouseEvent passed(mouse.type(), QPointF(target->mapFrom(window, inWindow)), mouse.scenePosition(),
        mouse.globalPosition(), mouse.button(), mouse.buttons(), mouse.modifiers(), mouse.pointingDevice());
    QCoreApplication::sendEvent(target, &passed);
    return true;
}

void ToastView::paintEvent(QPaintEvent*)
{
    const ColorScheme c = AppTheme::of(parentWidget()).colors();
    const QRectF card(kShadowMargins.left(), kShadowMargins.top(), cardSize().width(), cardSize().height());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ShadowPainter::paint(p, card, kCardRadius, 20, QPointF(0, 6), QColor(0, 0, 0, qRound(0.1 * 255)));

    // The half-pixel inset centres the 1 pixel outline on whole pixels and keeps it inside the
    // card's bounds.
    const QPainterPath shape = ShapePaths::continuousRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius);
    p.setPen(QPen(withAlpha(c.outlineVariant, 0.6), 1));
    p.setBrush(c.surface);
    p.drawPath(shape);

    const QColor accent = ToastSpec::accent(m_spec.severity);
    // Uses the same margins as the layout, so the patch sits at (32, 26) in the space left free
    // beside the text. Insetting it by 4 leaves 20 pixels for the glyph.
    const QRectF patch(card.left() + kCardPadding.left(), card.top() + kCardPadding.top(), kIconPatch, kIconPatch);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(accent, 0.12));
    p.drawEllipse(patch);
    AppIcon::paint(p, ToastSpec::glyph(m_spec.severity), patch.adjusted(4, 4, -4, -4), accent);
}

} // namespace korvane

#include "moc_toast_view.cpp"
