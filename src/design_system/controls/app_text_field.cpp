/*
 * Wraps a frameless line edit or plain text edit and draws the outlined box, the floating label
 * and the prefix icon around it. Exactly one of m_line and m_multi is set, depending on the
 * variant, and editor() returns whichever it is. Text changes arrive in onEditorTextChanged() and
 * focus changes in eventFilter(); both start the label animation, whose progress m_float runs from
 * 0 (resting in the box) to 1 (small, on the top border). There is no layout object: boxHeight()
 * gives the box's height, layoutChildren() places the children from it, and paintEvent() takes its
 * positions from the same values.
 */
#include "design_system/controls/app_text_field.h"

#include "design_system/controls/app_icon_button.h"
#include "design_system/support/motion.h"
#include "design_system/theme/app_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariantAnimation>

namespace korvane {

namespace {
constexpr int kFieldPadH = 14;
constexpr int kPadV = 12;
constexpr int kFieldRadius = 12;
constexpr int kFieldIconSize = 20;
constexpr int kTop = 8; // room above the box for the floating label
constexpr int kSuffixSide = 32;
constexpr int kSupportingGap = 4;
constexpr int kMinLines = 3;
constexpr int kMaxLines = 5;

// The field's own connection to returnPressed (the one that emits submitted) is always
// there; any further one is a caller's.
class ReturnAwareLine : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // receivers() is protected in QObject, so counting the connections takes a subclass.
    int returnHandlers() const { return receivers(SIGNAL(returnPressed())); }
};
} // namespace

AppTextField::AppTextField(AppTextFieldVariant variant, QWidget* parent)
    : QWidget(parent)
    , m_variant(variant)
    , m_supporting(new QLabel(this))
    , m_labelAnimation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);
    m_supporting->setObjectName(QStringLiteral("supportingText"));

    if (variant == AppTextFieldVariant::Multiline) {
        m_multi = new QPlainTextEdit(this);
        m_multi->setObjectName(QStringLiteral("korvaneBareField"));
        m_multi->setFrameShape(QFrame::NoFrame);
        // Tab moves on to the next field instead of being typed into the text.
        m_multi->setTabChangesFocus(true);
        m_multi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Without the document's own margin the text starts exactly where the editor is placed,
        // which is also where paintEvent() puts the resting label.
        m_multi->document()->setDocumentMargin(0);
        m_multi->viewport()->setAutoFillBackground(false);
        // Mouse presses reach a text edit's viewport, whereas focus goes to the edit itself, so
        // both are watched.
        m_multi->viewport()->installEventFilter(this);
        m_multi->installEventFilter(this);
        connect(m_multi, &QPlainTextEdit::textChanged, this, &AppTextField::onEditorTextChanged);
    } else {
        // handlesSubmit() casts m_line to this class, so it must not be created as a plain
        // QLineEdit.
        m_line = new ReturnAwareLine(this);
        m_line->setObjectName(QStringLiteral("korvaneBareField"));
        m_line->setFrame(false);
        m_line->installEventFilter(this);
        connect(m_line, &QLineEdit::textChanged, this, &AppTextField::onEditorTextChanged);
        connect(m_line, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(m_line->text()); });
    }
    // Focus given to the field lands in the editor, so callers can use setFocus() on the field
    // itself.
    setFocusProxy(editor());

    switch (variant) {
    case AppTextFieldVariant::Email:
        m_line->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        break;
    case AppTextFieldVariant::Password:
        m_hidden = true;
        m_line->setEchoMode(QLineEdit::Password);
        m_line->setInputMethodHints(
            Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        m_suffix = new AppIconButton(AppIconGlyph::VisibilityOff, kFieldIconSize, this);
        m_suffix->setButtonSize(kSuffixSide);
        connect(m_suffix, &AppIconButton::clicked, this, &AppTextField::toggleHidden);
        break;
    case AppTextFieldVariant::Search:
        m_suffix = new AppIconButton(AppIconGlyph::Clear, kFieldIconSize, this);
        m_suffix->setButtonSize(kSuffixSide);
        m_suffix->setToolTip(QStringLiteral("Effacer"));
        connect(m_suffix, &AppIconButton::clicked, this, &AppTextField::clearText);
        break;
    default:
        break;
    }

    m_supporting->setTextFormat(Qt::PlainText);
    m_supporting->setWordWrap(true);
    m_supporting->hide();

    m_labelAnimation->setDuration(150);
    m_labelAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_labelAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_float = v.toReal();
        update();
    });

    // Hides the clear button of the still empty search field and gives the password button its
    // first tooltip.
    refreshSuffix();
    restyle();
}

// Tells whether Return does something for a caller, connected either to submitted() or directly to
// the inner line. One handler on the line is the field's own, so only a second one counts. A
// multiline field can answer true through submitted() alone.
bool AppTextField::handlesSubmit() const
{
    if (isSignalConnected(QMetaMethod::fromSignal(&AppTextField::submitted)))
        return true;
    return m_line && static_cast<const ReturnAwareLine*>(m_line)->returnHandlers() > 1;
}

QWidget* AppTextField::editor() const
{
    return m_multi ? static_cast<QWidget*>(m_multi) : static_cast<QWidget*>(m_line);
}

QString AppTextField::text() const
{
    return m_multi ? m_multi->toPlainText() : m_line->text();
}

void AppTextField::setText(const QString& text)
{
    if (m_multi)
        m_multi->setPlainText(text);
    else
        m_line->setText(text);
}

void AppTextField::setLabel(const QString& label)
{
    m_label = label;
    setAccessibleName(label);
    editor()->setAccessibleName(label);
    // Whether there is a label decides when the hint may show, so the placeholder is worked out
    // again.
    restyle();
    update();
}

void AppTextField::setHint(const QString& hint)
{
    m_hint = hint;
    // A field without a label is named by its hint, for a screen reader to say.
    if (m_label.isEmpty()) {
        setAccessibleName(hint);
        editor()->setAccessibleName(hint);
    }
    restyle();
}

void AppTextField::setHelpText(const QString& help)
{
    m_help = help;
    refreshSupporting();
}

void AppTextField::setErrorText(const QString& error)
{
    m_error = error;
    refreshSupporting();
    restyle();
    update();
}

void AppTextField::setPrefixIcon(AppIconGlyph glyph)
{
    m_prefix = glyph;
    layoutChildren();
    update();
}

AppIconGlyph AppTextField::effectivePrefixIcon() const
{
    // A search field keeps its search icon whatever was passed to setPrefixIcon().
    return m_variant == AppTextFieldVariant::Search ? AppIconGlyph::Search : m_prefix;
}

void AppTextField::setMaxLength(int maxLength)
{
    m_maxLength = maxLength;
    if (m_line)
        m_line->setMaxLength(maxLength);
    else
        enforceMultilineMaxLength();
}

// QPlainTextEdit has no length limit of its own: what goes past it, typed or pasted, is
// cut off the end, the cursor kept where it was.
bool AppTextField::enforceMultilineMaxLength()
{
    // A negative limit means none. characterCount() includes the closing paragraph mark, so an
    // empty document counts 1. With a limit of 5, "abcdefg" counts 8 - 1 = 7 and is cut to
    // "abcde".
    if (!m_multi || m_maxLength < 0 || m_multi->document()->characterCount() - 1 <= m_maxLength)
        return false;
    QTextCursor cursor = m_multi->textCursor();
    // Read before the text is replaced, because setPlainText() sends the cursor to the start. A
    // cursor at 7 with a limit of 5 ends up at 5, one at 3 stays at 3.
    const int position = qMin(cursor.position(), m_maxLength);
    // Without this, setPlainText() would emit textChanged and enter onEditorTextChanged() again
    // from within itself.
    const QSignalBlocker blocker(m_multi);
    m_multi->setPlainText(m_multi->toPlainText().left(m_maxLength));
    cursor = m_multi->textCursor();
    cursor.setPosition(position);
    m_multi->setTextCursor(cursor);
    return true;
}

void AppTextField::setValidator(const QValidator* validator)
{
    // Multiline fields take no validator; the call does nothing there.
    if (m_line)
        m_line->setValidator(validator);
}

void AppTextField::setAutofocus(bool autofocus)
{
    m_autofocus = autofocus;
}

void AppTextField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Applies each time the field is shown, not only the first. Turning autofocus on while the
    // field is already visible moves no focus until the next show.
    if (m_autofocus)
        editor()->setFocus(Qt::OtherFocusReason);
}

void AppTextField::onEditorTextChanged()
{
    // Runs before the text is read, so callers of textChanged() never receive the part over the
    // limit.
    enforceMultilineMaxLength();
    const QString current = text();
    const bool hasText = !current.isEmpty();
    if (hasText != m_hasText) {
        // Only the empty/non-empty switch changes the look.
        m_hasText = hasText;
        refreshSuffix();
        animateLabel();
        // Emptied without focus (cleared by the program), the label returns to rest: the
        // hint must go with it or both are drawn over each other.
        restyle();
    }
    // A multiline box grows and shrinks with its lines, so the parent layout has to ask for the
    // size again.
    if (m_multi)
        updateGeometry();
    Q_EMIT textChanged(current);
}

void AppTextField::toggleHidden()
{
    m_hidden = !m_hidden;
    // Only password fields connect to this slot, and those have a line edit, so m_line is not null
    // here.
    m_line->setEchoMode(m_hidden ? QLineEdit::Password : QLineEdit::Normal);
    refreshSuffix();
}

void AppTextField::clearText()
{
    // Clearing emits the change once, with the empty text.
    setText(QString());
    // Puts the user back in the editor after pressing the button, which hides itself once the text
    // is empty.
    editor()->setFocus(Qt::OtherFocusReason);
}

void AppTextField::refreshSuffix()
{
    if (!m_suffix)
        return;
    if (m_variant == AppTextFieldVariant::Password) {
        // The icon shows the present state while the tooltip names what a press will do.
        m_suffix->setGlyph(m_hidden ? AppIconGlyph::VisibilityOff : AppIconGlyph::Visibility);
        m_suffix->setToolTip(m_hidden ? QStringLiteral("Afficher le mot de passe") : QStringLiteral("Masquer"));
    } else if (m_variant == AppTextFieldVariant::Search) {
        m_suffix->setVisible(m_hasText);
    }
    layoutChildren();
}

void AppTextField::refreshSupporting()
{
    // An error takes the place of the help text, which comes back when the error is set to empty.
    const QString shown = m_error.isEmpty() ? m_help : m_error;
    m_supporting->setText(shown);
    // The order matters from here: the height calculations skip a hidden label, and they need the
    // font that restyle() applies. Reserving the height or placing the children earlier would use
    // the old state.
    m_supporting->setVisible(!shown.isEmpty());
    restyle();
    reserveSupportingHeight();
    updateGeometry();
    layoutChildren();
}

bool AppTextField::labelFloats() const
{
    return m_hasText || editor()->hasFocus();
}

void AppTextField::animateLabel()
{
    const qreal target = labelFloats() ? 1.0 : 0.0;
    // A hidden field takes the end position at once, so it does not open with a label in motion.
    if (!isVisible()) {
        m_float = target;
        update();
        return;
    }
    Motion::animate(m_labelAnimation, m_float, target);
}

int AppTextField::boxHeight() const
{
    const AppTheme theme = AppTheme::of(this);
    const int lineHeight = QFontMetrics(theme.text().bodyLarge.font).lineSpacing();
    if (!m_multi)
        return std::max(44, 2 * kPadV + std::max(lineHeight, kFieldIconSize));
    const auto* layout = m_multi->document()->documentLayout();
    const int lines = layout ? std::clamp(qRound(layout->documentSize().height()), kMinLines, kMaxLines) : kMinLines;
    return 2 * kPadV + lines * lineHeight + 4;
}

QRectF AppTextField::boxRect() const
{
    // The inset is half of the widest border, 1.5 px, so the stroke stays inside the widget.
    return QRectF(0.75, kTop + 0.75, width() - 1.5, boxHeight() - 1.5);
}

QSize AppTextField::sizeHint() const
{
    // Uses the present width, because that decides how many lines the supporting text wraps to.
    return { 280, heightForWidth(width()) };
}

bool AppTextField::hasHeightForWidth() const
{
    // Only the wrapped supporting text makes the height depend on the width.
    return !m_supporting->isHidden();
}

int AppTextField::heightForWidth(int width) const
{
    int height = kTop + boxHeight();
    // At width 300 the text wraps at 300 - 28 = 272. With a 48 px box and 16 px of text the total
    // is 8 + 48 + 4 + 16 = 76. The floor of 100 avoids a huge height from a very narrow or
    // negative width.
    if (!m_supporting->isHidden())
        height += kSupportingGap + m_supporting->heightForWidth(std::max(100, width - 2 * kFieldPadH));
    return height;
}

QSize AppTextField::minimumSizeHint() const
{
    return { 120, sizeHint().height() };
}

void AppTextField::layoutChildren()
{
    const int box = boxHeight();
    int left = kFieldPadH;
    // With an icon the text starts at 14 + 20 + 12 = 46 instead of 14.
    if (effectivePrefixIcon() != AppIconGlyph::None)
        left += kFieldIconSize + 12;
    int right = kFieldPadH;
    if (m_suffix) {
        m_suffix->move(width() - 6 - kSuffixSide, kTop + (box - kSuffixSide) / 2);
        // Room is kept even while the clear button is hidden, so the text never jumps.
        right = 6 + kSuffixSide + 4;
    }
    if (m_multi) {
        m_multi->setGeometry(left, kTop + kPadV, width() - left - right, box - 2 * kPadV);
    } else {
        // The line edit keeps its natural height and is centred in the box, where the resting
        // label is centred too.
        const int h = m_line->sizeHint().height();
        m_line->setGeometry(left, kTop + (box - h) / 2, width() - left - right, h);
    }
    if (!m_supporting->isHidden()) {
        const int w = width() - 2 * kFieldPadH;
        m_supporting->setGeometry(kFieldPadH, kTop + box + kSupportingGap, w, m_supporting->heightForWidth(w));
    }
}

void AppTextField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width can wrap the supporting text differently, so the minimum height is worked out
    // again before the children are placed.
    reserveSupportingHeight();
    layoutChildren();
}

// The editor is narrower and shorter than the outlined box: a press on the box's icon,
// padding or border is a press on the field, which the user expects to focus it.
void AppTextField::mousePressEvent(QMouseEvent* event)
{
    // Presses inside the editor are reported by eventFilter(); this covers the rest of the box,
    // left button only. The supporting text lies outside boxRect(), so a press there is left to
    // the base class.
    if (event->button() == Qt::LeftButton && boxRect().contains(event->position()) && editor()->isEnabled()) {
        editor()->setFocus(Qt::MouseFocusReason);
        Q_EMIT tapped();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// A wrapped help or error text needs the height of its own width. Layouts that give the
// field a height for another width than the one it ends up with (hidden at first, or
// aligned) would cut the text's lower part: the minimum height keeps it whole.
void AppTextField::reserveSupportingHeight()
{
    const int needed = heightForWidth(width());
    // This is called from resizeEvent(), and a new minimum makes the parent lay out again, so it
    // is set only when it differs.
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
}

void AppTextField::restyle()
{
    const AppTheme theme = AppTheme::of(this);
    const ColorScheme& c = theme.colors();
    theme.text().bodyLarge.withColor(c.onSurface).applyTo(editor());
    theme.text().bodySmall.withColor(m_error.isEmpty() ? c.onSurfaceVariant : c.error).applyTo(m_supporting);
    // The hint shows once the label has moved out of the way (or when there is no label).
    const QString placeholder = (m_label.isEmpty() || labelFloats()) ? m_hint : QString();
    if (m_line)
        m_line->setPlaceholderText(placeholder);
    else
        m_multi->setPlaceholderText(placeholder);
    if (m_suffix)
        m_suffix->setIconColor(c.onSurfaceVariant);
    layoutChildren();
}

void AppTextField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::EnabledChange)
        restyle();
    QWidget::changeEvent(event);
}

bool AppTextField::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // hasFocus() already gives the new answer when these events arrive, so labelFloats() picks
        // the right end. restyle() then shows or drops the hint to match.
        animateLabel();
        restyle();
        update();
        break;
    case QEvent::MouseButtonPress:
        Q_EMIT tapped();
        break;
    default:
        break;
    }
    // The base class does not consume the event, so the editor still handles its own focus and
    // clicks.
    return QWidget::eventFilter(watched, event);
}

void AppTextField::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::of(this);
    const ColorScheme& c = theme.colors();
    const bool focused = editor()->hasFocus();
    const bool error = !m_error.isEmpty();
    const bool enabled = isEnabled();

    QColor border = c.outlineVariant;
    qreal borderWidth = 1.0;
    // Disabled comes before error, error before focus, and hover counts last. A focused field with
    // an error stays in the error colour and shows the focus only by its thicker line.
    if (!enabled) {
        border = withAlpha(c.onSurface, 0.12);
    } else if (error) {
        border = c.error;
        borderWidth = focused ? 1.5 : 1.0;
    } else if (focused) {
        border = c.primary;
        borderWidth = 1.5;
    } else if (underMouse()) {
        border = c.outline;
    }

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();

    // Label: inside the box at the text's place, or small on the top border.
    QFont labelFont = theme.text().bodyLarge.font;
    // The text style's font must be sized in pixels, since pixelSize() is -1 for a font sized in
    // points. From 16 px inside, the label is 14 px halfway and 12 px at the border.
    const qreal insideSize = labelFont.pixelSize();
    const qreal floatSize = 12.0;
    labelFont.setPixelSize(qRound(insideSize + (floatSize - insideSize) * m_float));
    const QFontMetricsF fm(labelFont);
    const qreal textLeft = editor()->geometry().left();
    // drawText() takes a baseline. To centre the text it lies half of ascent minus descent below
    // the middle: with 12 and 4, 4 px below. A multiline label rests on the first line instead.
    const qreal insideY = m_multi ? kTop + kPadV + fm.ascent() : box.center().y() + (fm.ascent() - fm.descent()) / 2;
    const qreal floatY = box.top() + (fm.ascent() - fm.descent()) / 2;
    // The label slides left past the prefix icon: from 46 to 14, so at 30 halfway.
    const qreal labelX = textLeft + (kFieldPadH - textLeft) * m_float;
    const qreal labelY = insideY + (floatY - insideY) * m_float;
    const qreal labelWidth = fm.horizontalAdvance(m_label);

    QPainterPath frame;
    frame.addRoundedRect(box, kFieldRadius, kFieldRadius);
    p.save();
    if (!m_label.isEmpty() && m_float > 0.01) {
        // Leave a notch in the border for the floating label.
        QRegion clip(rect());
        // The gap leaves 4 px on either side of the label and opens with m_float: a 40 px label
        // has 24 px halfway and 48 px at the end. Clipping the stroke, rather than painting over
        // it, lets whatever is behind the field show through.
        const QRectF notch(labelX - 4, box.top() - 3, (labelWidth + 8) * m_float, 6);
        clip -= QRegion(notch.toAlignedRect());
        p.setClipRegion(clip);
    }
    p.setPen(QPen(border, borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    // Lifts the clip again; otherwise the notch would also cut into the label drawn below.
    p.restore();

    const AppIconGlyph prefix = effectivePrefixIcon();
    if (prefix != AppIconGlyph::None) {
        const QRectF iconRect(kFieldPadH, box.center().y() - kFieldIconSize / 2.0, kFieldIconSize, kFieldIconSize);
        // In a multiline field the icon stays beside the first line, at 8 + 12 + 2 = 22 px from
        // the top, however tall the box grows.
        AppIcon::paint(p, prefix, m_multi ? iconRect.translated(0, kTop + kPadV + 2 - iconRect.top()) : iconRect,
            enabled ? c.onSurfaceVariant : withAlpha(c.onSurface, 0.38));
    }

    if (!m_label.isEmpty()) {
        QColor labelColor = c.onSurfaceVariant;
        if (!enabled)
            labelColor = withAlpha(c.onSurface, 0.38);
        else if (error)
            labelColor = c.error;
        else if (focused)
            labelColor = c.primary;
        p.setFont(labelFont);
        p.setPen(labelColor);
        p.drawText(QPointF(labelX, labelY), m_label);
    }
}

} // namespace korvane

#include "moc_app_text_field.cpp"
