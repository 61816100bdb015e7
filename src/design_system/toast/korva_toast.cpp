/*
 * Keeps one stack of toasts per window, as a direct child object of that window. Showing a toast
 * finds or creates the stack, appends a view, gives it the slot of its list index and starts its
 * timer; the timer and the close button both end in dismiss, which moves the later toasts up. An
 * event filter on the window repositions the stack on resize and raises it over newly added
 * children. A guard shared by the whole application moves on focus that lands in a floating
 * message by accident.
 */
#include "design_system/toast/korva_toast.h"

#include "design_system/support/motion.h"
#include "design_system/support/timer_source.h"
#include "design_system/toast/toast_view.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace korvane {

namespace {

const char* const kKeptOutOfFocus = "korvaneKeptOutOfFocus";

// The floating message holding the widget, if any.
const QWidget* floatingOf(const QWidget* widget)
{
    // The walk tests a window itself but does not go past it, so a dialog opened from a floating
    // message does not count as part of it.
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->property(kKeptOutOfFocus).toBool())
            return w;
    }
    return nullptr;
}

bool keptOutOfFocus(const QWidget* widget)
{
    return floatingOf(widget) != nullptr;
}

// The control after `from` in the focus chain of its window, outside every floating
// message; none when there is no other.
QWidget* nextControlOutside(QWidget* from)
{
    QWidget* candidate = from;
    // The focus chain is a ring, so coming back to the start means there is no other control. The
    // bound ends the walk even if the start is never met again.
    for (int guard = 0; guard < 10000; ++guard) {
        candidate = candidate->nextInFocusChain();
        if (!candidate || candidate == from)
            return nullptr;
        if (candidate->window() == from->window() && !candidate->isWindow() && candidate->isVisible()
            && candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus) && !keptOutOfFocus(candidate))
            return candidate;
    }
    return nullptr;
}

// Sends on the focus that fell into a floating message without the user tabbing there.
class FloatingFocusGuard : public QObject {
public:
    explicit FloatingFocusGuard(QObject* parent)
        : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, &FloatingFocusGuard::follow);
    }

    static void ensure()
    {
        // The guard belongs to the application object and dies with it; the QPointer then reads
        // null, so a later application object gets a new guard.
        static QPointer<FloatingFocusGuard> guard;
        if (!guard && qApp)
            guard = new FloatingFocusGuard(qApp);
    }

private:
    void follow(QWidget* old, QWidget* now)
    {
        if (!now || !keptOutOfFocus(now))
            return;
        // Tabbing there from a shown control is the user's choice, and so is going on from
        // one control of the message to the next (its action, then its close button).
        if (old && old->isVisible() && old->window() == now->window()
            && (!keptOutOfFocus(old) || floatingOf(old) == floatingOf(now)))
            return;
        // Focus is moved from the event loop, after the current focus change has finished. By then
        // the widget may be gone or the focus elsewhere, hence the second check.
        QMetaObject::invokeMethod(this, [now = QPointer<QWidget>(now)] {
            if (!now || QApplication::focusWidget() != now)
                return;
            if (QWidget* next = nextControlOutside(now))
                next->setFocus(Qt::OtherFocusReason);
            else
                now->clearFocus();
        }, Qt::QueuedConnection);
    }
};

} // namespace

KorvaToast::KorvaToast(QWidget* window)
    : QObject(window)
    , m_window(window)
    , m_timers(&TimerSource::system())
{
    setObjectName(QStringLiteral("korvaneToasts"));
    window->installEventFilter(this);
}

KorvaToast::~KorvaToast() = default;

KorvaToast* KorvaToast::of(QWidget* context)
{
    QWidget* window = context->window();
    // The search stops at direct children, so the stack of a dialog parented to this window is not
    // taken for the window's own.
    if (auto* existing = window->findChild<KorvaToast*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new KorvaToast(window);
}

ToastView* KorvaToast::show(QWidget* context, const ToastSpec& spec)
{
    return of(context)->add(spec);
}

void KorvaToast::raiseAbove(QWidget* context)
{
    // Looks the stack up without creating one: a window that has shown no toast has nothing to
    // raise.
    if (auto* toasts = context->window()->findChild<KorvaToast*>(QString(), Qt::FindDirectChildrenOnly))
        toasts->raiseAll();
}

void KorvaToast::keepOutOfFocus(QWidget* floating)
{
    if (!floating)
        return;
    FloatingFocusGuard::ensure();
    floating->setAttribute(Qt::WA_ShowWithoutActivating);
    floating->setProperty(kKeptOutOfFocus, true);
    // Covers the children present at this moment, so call it once the floating widget is fully
    // built.
    QList<QWidget*> widgets = floating->findChildren<QWidget*>();
    widgets.prepend(floating);
    for (QWidget* widget : std::as_const(widgets)) {
        const Qt::FocusPolicy policy = widget->focusPolicy();
        // Drops click focus but keeps tab focus: StrongFocus becomes TabFocus, and ClickFocus
        // becomes NoFocus.
        if (policy & Qt::ClickFocus)
            widget->setFocusPolicy((policy & Qt::TabFocus) ? Qt::TabFocus : Qt::NoFocus);
    }
}

void KorvaToast::setTimerSource(TimerSource* source)
{
    m_timers = source ? source : &TimerSource::system();
}

void KorvaToast::setAnimationsEnabled(bool enabled)
{
    m_animations = enabled;
}

QList<ToastView*> KorvaToast::active() const
{
    QList<ToastView*> views;
    for (const auto& view : m_active) {
        if (view)
            views.append(view);
    }
    return views;
}

ToastView* KorvaToast::add(const ToastSpec& spec)
{
    auto* view = new ToastView(spec, m_window);
    // Must come before show(), since showing without activation is read when the widget is shown.
    keepOutOfFocus(view);
    m_active.append(view);
    connect(view, &ToastView::closeRequested, this, [this, view] { dismiss(view); });
    // Gives the new view its slot before it becomes visible, so it does not appear at the default
    // position first.
    relayout();
    view->show();
    view->raise();
    if (m_animations && !Motion::reduced())
        view->playEntrance();
    if (spec.duration.count() > 0) {
        // The toast may be closed and deleted before its time is up; the guard then reads null and
        // the timer does nothing.
        const QPointer<ToastView> guard(view);
        m_timers->singleShot(static_cast<int>(spec.duration.count()), this, [this, guard] {
            if (guard)
                dismiss(guard);
        });
    }
    Q_EMIT toastsChanged();
    return view;
}

void KorvaToast::dismiss(ToastView* view)
{
    const auto index = m_active.indexOf(view);
    if (index < 0)
        return; // closed by hand before its timer, or closed twice
    m_active.removeAt(index);
    view->hide();
    // Deletion is deferred because this can run inside the view's own closeRequested signal.
    view->deleteLater();
    relayout();
    Q_EMIT toastsChanged();
}

void KorvaToast::relayout()
{
    // Views destroyed elsewhere leave null entries, which would take up a slot and be dereferenced
    // below. With three toasts, closing the first moves the others from slots 1 and 2 to 0 and 1,
    // with top edges at 16 and 96.
    m_active.removeAll(QPointer<ToastView>());
    for (int i = 0; i < m_active.size(); ++i)
        m_active[i]->setSlot(i);
}

void KorvaToast::raiseAll()
{
    m_raisePending = false;
    for (const auto& view : m_active) {
        if (view)
            view->raise();
    }
}

bool KorvaToast::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize) {
            // The right edges follow the window's.
            relayout();
        } else if (type == QEvent::ChildAdded && !m_active.isEmpty() && !m_raisePending) {
            // A layer added after the toasts (a dialog) must stay below them.
            m_raisePending = true;
            // ChildAdded arrives while the child may still be under construction, so raising waits
            // for the event loop. The pending flag folds several additions into one raise.
            QTimer::singleShot(0, this, &KorvaToast::raiseAll);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_korva_toast.cpp"
