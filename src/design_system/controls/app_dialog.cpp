/*
 * Shows a modal layer as a child widget covering the window, with a centred card holding title,
 * content and actions. open() builds the dialog, adds the actions, places the card, shows it,
 * settles the focus and then fades it in; that order matters, as later steps depend on earlier
 * ones. done() and dismiss() both end in finish(), and m_finished makes sure that finished() goes
 * out once, from there or from the destructor. The coroutine functions wait for that signal
 * through DialogResult, while an event filter on the window and the card keeps size and position
 * right.
 */
#include "design_system/controls/app_dialog.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/support/app_icon.h"
#include "design_system/support/keyboard_focus.h"
#include "design_system/support/motion.h"
#include "design_system/support/shadow_painter.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/korva_toast.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <utility>

namespace korvane {

namespace {
constexpr int kDialogRadius = 12;
constexpr int kMinWidth = 400;
constexpr int kMaxWidth = 560;
constexpr int kWindowMargin = 40;
// Fixed for light and dark themes alike, unlike the title glyph, which takes the theme's primary
// colour.
const QColor kDialogDestructiveRed = QColor::fromRgba(0xFFC62828);

// Waits for a dialog's result. It resumes from the event loop with qApp as context,
// so it still arrives when the dialog is destroyed with its window.
class DialogResult {
public:
    explicit DialogResult(AppDialog* dialog)
        : m_dialog(dialog)
    {
    }
    bool await_ready() const noexcept { return false; }
    // The lambda writes into this object, which is a local of the waiting coroutine and so lives
    // in its frame. The result is stored before resume(), because await_resume() reads it from
    // there. The queued connection also means the caller resumes outside finish() or the
    // destructor that emitted the signal.
    void await_suspend(std::coroutine_handle<> waiting)
    {
        QObject::connect(
            m_dialog, &AppDialog::finished, qApp,
            [this, waiting](std::optional<QVariant> result) {
                m_result = std::move(result);
                waiting.resume();
            },
            Qt::QueuedConnection);
    }
    std::optional<QVariant> await_resume() { return std::move(m_result); }

private:
    // Read only when the wait begins, so the dialog may be gone by the time the coroutine resumes.
    AppDialog* m_dialog;
    std::optional<QVariant> m_result;
};

// Fills the card's rounded background, looking up the theme at each paint.
class DialogCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::of(this).colors().surfaceContainerHigh);
        p.drawRoundedRect(QRectF(rect()), kDialogRadius, kDialogRadius);
    }
};
} // namespace

AppDialog::AppDialog(QWidget* window, const QString& title, QWidget* content, AppDialogVariant variant)
    : QWidget(window)
    , m_variant(variant)
    , m_window(window)
    , m_card(new DialogCard(this))
    , m_title(new QLabel(m_card))
    , m_titleRow(new QHBoxLayout)
    , m_content(content)
    , m_actionsRow(new QHBoxLayout)
{
    // A plain close() deletes the dialog too, and the destructor then reports no result.
    setAttribute(Qt::WA_DeleteOnClose);
    // Lets the dialog itself hold the focus when no action can, so that Escape still reaches
    // keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    markFocusLayer(this);
    // Must be read before open() moves the focus into the dialog; finish() uses it to give the
    // focus back.
    m_previousFocus = QApplication::focusWidget();

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 24, 0, 16);
    column->setSpacing(0);
    const bool destructive = variant == AppDialogVariant::Destructive;
    if (destructive) {
        m_icon = new QLabel(m_card);
        m_icon->setObjectName(QStringLiteral("dialogIcon"));
        m_icon->setFixedSize(32, 32);
        column->addWidget(m_icon, 0, Qt::AlignHCenter);
        column->addSpacing(16);
    }
    m_card->setObjectName(QStringLiteral("dialogCard"));
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    // Markup in a title is shown as typed instead of being rendered.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setText(title);
    m_title->setAlignment(destructive ? Qt::AlignHCenter : Qt::AlignLeft);
    m_titleRow->setContentsMargins(24, 0, 24, 0);
    m_titleRow->setSpacing(12);
    m_titleRow->addWidget(m_title, 1);
    column->addLayout(m_titleRow);
    if (content) {
        column->addSpacing(16);
        auto* contentBox = new QVBoxLayout;
        contentBox->setContentsMargins(24, 0, 24, 0);
        // The card becomes the content's parent, so the content is deleted with the dialog.
        content->setParent(m_card);
        contentBox->addWidget(content);
        column->addLayout(contentBox);
    }
    column->addSpacing(24);
    m_actionsRow->setContentsMargins(16, 0, 16, 0);
    m_actionsRow->setSpacing(8);
    // The leading stretch pushes the actions to the right edge.
    m_actionsRow->addStretch(1);
    column->addLayout(m_actionsRow);

    window->installEventFilter(this);
    // Content that changes once open (a load finishing) resizes the card around it.
    m_card->installEventFilter(this);
    setGeometry(window->rect());
    setAccessibleName(title);
    restyle();
}

AppDialog::~AppDialog()
{
    // A dialog torn down with its window still answers its caller.
    if (!m_finished) {
        // Set before emitting, so a slot that calls done() or dismiss() returns at once. Unlike
        // finish(), this path does not hand the focus back.
        m_finished = true;
        Q_EMIT finished(std::nullopt);
    }
}

// With the actions cancel and confirm in that order, both usable, a Standard dialog starts on
// confirm and a Destructive one on cancel.
QWidget* AppDialog::initialFocusTarget()
{
    QList<QWidget*> shown;
    for (QWidget* action : std::as_const(m_actions)) {
        if (!action->isHidden() && action->isEnabled())
            shown.append(action);
    }
    if (shown.isEmpty())
        return this;
    // Where confirming destroys something, a key pressed out of habit must not confirm it:
    // the focus starts on the way out.
    if (m_variant == AppDialogVariant::Destructive)
        return shown.first();
    return shown.last();
}

// The context may be any widget of the window; its top-level window becomes the parent, so the
// dialog is destroyed with it.
AppDialog* AppDialog::open(QWidget* context, const QString& title, QWidget* content, const ActionsBuilder& actions,
    AppDialogVariant variant, AppIconGlyph titleGlyph)
{
    QWidget* window = context->window();
    auto* dialog = new AppDialog(window, title, content, variant);
    dialog->setTitleGlyph(titleGlyph);
    if (actions)
        dialog->setActions(actions(dialog));
    // Comes after setActions(), because the card's size hint includes the action row.
    dialog->placeCard();
    // Shown before the focus is chosen: a widget counts as hidden until it is first shown, and
    // initialFocusTarget() skips hidden actions.
    dialog->QWidget::show();
    dialog->raise();
    // raise() has just put the dialog above its siblings, toasts included, so they are brought
    // forward again.
    KorvaToast::raiseAbove(window);

    // A field of the content that took the focus as it was shown keeps it.
    QWidget* focused = window->focusWidget();
    if (!focused || !dialog->isAncestorOf(focused))
        dialog->initialFocusTarget()->setFocus(Qt::OtherFocusReason);
    if (Motion::reduced())
        return dialog;
    auto* opacity = new QGraphicsOpacityEffect(dialog);
    opacity->setOpacity(0.0);
    dialog->setGraphicsEffect(opacity);
    auto* fade = new QPropertyAnimation(opacity, "opacity", dialog);
    fade->setDuration(150);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    // Removing the effect deletes it and lets the dialog paint directly again.
    connect(fade, &QPropertyAnimation::finished, dialog, [dialog] { dialog->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    return dialog;
}

// A QCoro task runs at once up to its first suspension, so the dialog is already open when this
// returns.
QCoro::Task<std::optional<QVariant>> AppDialog::show(QWidget* context, QString title, QWidget* content,
    ActionsBuilder actions, AppDialogVariant variant, AppIconGlyph titleGlyph)
{
    DialogResult waiting(open(context, title, content, actions, variant, titleGlyph));
    const std::optional<QVariant> result = co_await waiting;
    co_return result;
}

// Call it while the dialog is still open: the wait connects to finished(), and an earlier emission
// is not repeated.
QCoro::Task<std::optional<QVariant>> AppDialog::resultOf(AppDialog* dialog)
{
    DialogResult waiting(dialog);
    const std::optional<QVariant> result = co_await waiting;
    co_return result;
}

AppDialog* AppDialog::openDestructiveConfirm(
    QWidget* context, const QString& title, const QString& message, const QString& confirmLabel)
{
    auto* text = new QLabel;
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setText(message);
    text->setAlignment(Qt::AlignLeft);
    text->setObjectName(QStringLiteral("dialogMessage"));
    const AppTheme theme = AppTheme::of(context);
    theme.text().bodyMedium.withColor(theme.colors().onSurfaceVariant).applyTo(text);
    return open(
        context, title, text,
        [confirmLabel](AppDialog* dialog) {
            // Cancel has to stay first, since initialFocusTarget() takes the first action of a
            // destructive dialog. Neither button is Primary, so defaultAction() finds none and
            // Enter in a field presses nothing.
            auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
            QObject::connect(cancel, &AppButton::clicked, dialog, [dialog] { dialog->done(false); });
            auto* confirm = new AppButton(confirmLabel, AppButtonVariant::Destructive);
            QObject::connect(confirm, &AppButton::clicked, dialog, [dialog] { dialog->done(true); });
            cancel->setSize(AppButtonSize::Medium);
            confirm->setSize(AppButtonSize::Medium);
            return QList<QWidget*> { cancel, confirm };
        },
        AppDialogVariant::Destructive);
}

// There are three outcomes: true, false and no value. Cancel gives an optional that holds false,
// so a caller must look at the value and not just at whether there is one.
QCoro::Task<std::optional<bool>> AppDialog::destructiveConfirm(
    QWidget* context, QString title, QString message, QString confirmLabel)
{
    DialogResult waiting(openDestructiveConfirm(context, title, message, confirmLabel));
    const std::optional<QVariant> result = co_await waiting;
    if (!result)
        co_return std::nullopt;
    co_return result->toBool();
}

// The order given is the order from left to right, and both initialFocusTarget() and
// defaultAction() depend on it. The card takes ownership of the widgets.
void AppDialog::setActions(const QList<QWidget*>& actions)
{
    m_actions = actions;
    for (QWidget* action : actions) {
        action->setParent(m_card);
        m_actionsRow->addWidget(action);
    }
}

// Even an invalid QVariant counts as a result here: the optional sent out holds a value, while
// dismiss() sends an empty one.
void AppDialog::done(const QVariant& result)
{
    finish(result);
}

void AppDialog::dismiss()
{
    finish(std::nullopt);
}

// The first call wins, so a second click on an action changes nothing. The focus goes back before
// the signal, so a slot that opens another dialog starts from the restored focus. deleteLater() is
// needed because the call may come from a button inside this dialog, which must outlive its own
// clicked().
void AppDialog::finish(std::optional<QVariant> result)
{
    if (m_finished)
        return;
    m_finished = true;
    closeFocusLayer(this, m_previousFocus, m_window);
    Q_EMIT finished(std::move(result));
    deleteLater();
}

void AppDialog::placeCard()
{
    // A 1000 px window leaves 920, so a card with a hint of 480 keeps 480 at x 260. A 500 px
    // window leaves 420, so a hint of 600 is cut to 560 and then to 420 at x 40. The card never
    // gets narrower than 400: in a 300 px window it sits at x -50 and overhangs both sides
    // equally.
    const int available = std::max(kMinWidth, width() - 2 * kWindowMargin);
    const int preferred = std::clamp(m_card->sizeHint().width(), kMinWidth, kMaxWidth);
    const int cardWidth = std::min(preferred, available);
    // Wrapped text grows taller as the card narrows, so the height is asked for the chosen width;
    // a result of zero or less means there is no such dependence, and the size hint serves.
    const int cardHeight
        = m_card->heightForWidth(cardWidth) > 0 ? m_card->heightForWidth(cardWidth) : m_card->sizeHint().height();
    m_card->setGeometry((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight);
}

void AppDialog::restyle()
{
    const AppTheme theme = AppTheme::of(m_window);
    theme.text().headlineSmall.withColor(theme.colors().onSurface).applyTo(m_title);
    // Either icon label may be null: this one exists only in a destructive dialog, the title's
    // only after setTitleGlyph().
    if (m_icon)
        m_icon->setPixmap(AppIcon::pixmap(AppIconGlyph::WarningAmber, 32, kDialogDestructiveRed, devicePixelRatioF()));
    if (m_titleIcon)
        m_titleIcon->setPixmap(AppIcon::pixmap(m_titleGlyph, 24, theme.colors().primary, devicePixelRatioF()));
    update();
}

void AppDialog::setTitleGlyph(AppIconGlyph glyph)
{
    // None leaves the title row as it is; it does not remove a glyph set before.
    if (glyph == AppIconGlyph::None)
        return;
    m_titleGlyph = glyph;
    if (!m_titleIcon) {
        m_titleIcon = new QLabel(m_card);
        m_titleIcon->setObjectName(QStringLiteral("dialogTitleIcon"));
        m_titleIcon->setFixedSize(24, 24);
        m_titleRow->insertWidget(0, m_titleIcon, 0, Qt::AlignVCenter);
    }
    restyle();
}

bool AppDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        // The dialog is resized first, because placeCard() centres the card within the dialog's
        // own size.
        setGeometry(m_window->rect());
        placeCard();
    }
    if (watched == m_card && event->type() == QEvent::LayoutRequest)
        placeCard();
    return QWidget::eventFilter(watched, event);
}

void AppDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, qRound(0.32 * 255)));
    // Drawn by the dialog, since the shadow falls outside the card, where the card cannot paint.
    ShadowPainter::paintElevation(p, m_card->geometry(), kDialogRadius, 6, Qt::black, 1.2);
}

void AppDialog::mousePressEvent(QMouseEvent* event)
{
    // Presses on empty parts of the card also end up here, as DialogCard does not handle them, so
    // the position decides whether the scrim was hit.
    if (!m_card->geometry().contains(event->position().toPoint())) {
        if (m_scrimDismisses)
            dismiss();
        // Accepted even when the scrim does not dismiss, so the press never reaches the window
        // behind.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

QAbstractButton* AppDialog::defaultAction() const
{
    // The pointer clears itself if that button is deleted, and the search below then takes over.
    if (m_defaultAction)
        return m_defaultAction;
    // Searches from the end, so the last Primary action wins; with none, the result is null.
    for (auto it = m_actions.crbegin(); it != m_actions.crend(); ++it) {
        auto* button = qobject_cast<AppButton*>(*it);
        if (button && button->variant() == AppButtonVariant::Primary)
            return button;
    }
    return nullptr;
}

void AppDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    // A single-line field passes on the Enter it does not use; a text area and a
    // focused button keep theirs, so only a field's Enter gets here. A closed drop-down
    // passes it on too: a choice made from the keys is confirmed as a typed one is.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the numeric keypad carries the keypad modifier, which must not count as a chord;
    // Shift or Ctrl with Enter still does.
    const Qt::KeyboardModifiers chord = event->modifiers() & ~Qt::KeypadModifier;
    QWidget* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (auto* choice = qobject_cast<QComboBox*>(QApplication::focusWidget()); choice && !choice->isEditable())
        field = choice;
    if (enter && chord == Qt::NoModifier && field && isAncestorOf(field)) {
        event->accept();
        // Walks up from the field to see whether a surrounding AppTextField handles submit itself;
        // if so, no button is pressed.
        for (QWidget* w = field; w && w != this; w = w->parentWidget()) {
            if (const auto* wrapper = qobject_cast<AppTextField*>(w); wrapper && wrapper->handlesSubmit())
                return;
        }
        QAbstractButton* button = defaultAction();
        const auto* appButton = qobject_cast<AppButton*>(button);
        // Auto-repeat is left out so that holding Enter down does not press the button again and
        // again.
        if (button && button->isVisible() && button->isEnabled() && !(appButton && appButton->isLoading())
            && !event->isAutoRepeat())
            button->click();
        // Enter ends here even when no button was pressed, so it does not travel on to the window
        // behind.
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AppDialog::focusNextPrevChild(bool next)
{
    // Keyboard focus cycles inside the dialog; the window behind stays out of reach.
    QList<QWidget*> chain;
    // The cycle follows the order of the child tree, not an order set with setTabOrder().
    for (QWidget* w : m_card->findChildren<QWidget*>()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
    }
    // Returning true tells Qt the move is done, so the focus cannot slip out to the window.
    if (chain.isEmpty())
        return true;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype count = chain.size();
    // Adding count - 1 steps back without going negative: among three widgets, Backtab from 0
    // gives 2 and Tab from 2 gives 0. A focus outside the chain starts at the first widget.
    const qsizetype nextIndex = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
    chain.at(nextIndex)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace korvane

#include "moc_app_dialog.cpp"
