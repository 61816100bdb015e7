#include "design_system/toast/korva_toast.h"

#include "design_system/support/motion.h"
#include "design_system/support/timer_source.h"
#include "design_system/toast/toast_view.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace korvane {

namespace {

const char* const kKeptOutOfFocus = "korvaneKeptOutOfFocus";
// Room kept between a toast and a control beside it.
constexpr int kControlGap = 8;

// The areas the toasts start below, in every window: a page's bar is declared while the
// page is built, before it lies in the window it will show in.
QList<QPointer<QWidget>>& keptClearAreas()
{
    static QList<QPointer<QWidget>> areas;
    return areas;
}

// The pages' areas of the windows, the toasts standing within them.
QList<QPointer<QWidget>>& placementAreas()
{
    static QList<QPointer<QWidget>> areas;
    return areas;
}

void relayoutToastsOf(const QWidget* area)
{
    if (auto* toasts = area->window()->findChild<KorvaToast*>(QString(), Qt::FindDirectChildrenOnly))
        toasts->relayout();
}

// Follows the areas kept clear: one that comes, goes, moves or changes size moves the
// toasts of its window.
class KeptClearWatcher : public QObject {
public:
    using QObject::QObject;

    static KeptClearWatcher* instance()
    {
        static QPointer<KeptClearWatcher> watcher;
        if (!watcher)
            watcher = new KeptClearWatcher(qApp);
        return watcher;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched->isWidgetType()
            && (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize))
            relayoutToastsOf(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }
};

// The floating message holding the widget, if any.
const QWidget* floatingOf(const QWidget* widget)
{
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

// What a toast must leave uncovered: a control the user presses or types in, or a list
// of such rows (whose rows' own buttons are drawn, not widgets). A scroll bar runs down a
// page's whole side and is not counted.
enum class ToastObstacle { none, control, list };

ToastObstacle obstacleKind(const QWidget* widget)
{
    if (qobject_cast<const QScrollBar*>(widget))
        return ToastObstacle::none;
    if (qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QAbstractItemView*>(widget->parentWidget()))
        return ToastObstacle::list;
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
        || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QTabBar*>(widget))
        return ToastObstacle::control;
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return text->isReadOnly() ? ToastObstacle::none : ToastObstacle::control;
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return text->isReadOnly() ? ToastObstacle::none : ToastObstacle::control;
    // Rows and cards that answer a press show it with the pointing hand.
    if (widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor)
        return ToastObstacle::control;
    return ToastObstacle::none;
}

QRect rectInWindow(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The part of the widget that its ancestors let show (a row scrolled out of its list
// shows nowhere); empty when a layer stacked over it covers it all (a dialog's scrim, a
// page pushed over the window).
QRect shownRect(const QWidget* widget, const QWidget* window)
{
    QRect shown = rectInWindow(widget, window);
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (!parent)
            break;
        shown &= rectInWindow(parent, window);
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i > 0 && i < siblings.size(); ++i) {
            const auto* layer = qobject_cast<const QWidget*>(siblings.at(i));
            if (layer && !layer->isWindow() && layer->isVisible() && !qobject_cast<const ToastView*>(layer)
                && rectInWindow(layer, window).contains(shown))
                return {};
        }
    }
    return shown;
}

} // namespace

KorvaToast::KorvaToast(QWidget* window)
    : QObject(window)
    , m_window(window)
    , m_timers(&TimerSource::system())
{
    setObjectName(QStringLiteral("korvaneToasts"));
    window->installEventFilter(this);
}

KorvaToast::~KorvaToast()
{
    qApp->removeEventFilter(this);
}

KorvaToast* KorvaToast::of(QWidget* context)
{
    QWidget* window = context->window();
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
    if (auto* toasts = context->window()->findChild<KorvaToast*>(QString(), Qt::FindDirectChildrenOnly))
        toasts->raiseAll();
}

void KorvaToast::keepBelow(QWidget* area)
{
    QList<QPointer<QWidget>>& areas = keptClearAreas();
    if (!area || areas.contains(area))
        return;
    areas.removeAll(QPointer<QWidget>());
    areas.append(area);
    KeptClearWatcher* watcher = KeptClearWatcher::instance();
    area->installEventFilter(watcher);
    // Gone, it no longer holds the toasts of the window it was in down; a widget is still
    // whole and shown as it announces its end, so they move once it is gone.
    connect(area, &QObject::destroyed, watcher, [watcher] {
        QMetaObject::invokeMethod(watcher, [] {
            for (QWidget* window : QApplication::topLevelWidgets())
                relayoutToastsOf(window);
        }, Qt::QueuedConnection);
    });
    relayoutToastsOf(area);
}

void KorvaToast::placeWithin(QWidget* area)
{
    QList<QPointer<QWidget>>& areas = placementAreas();
    if (!area || areas.contains(area))
        return;
    areas.removeAll(QPointer<QWidget>());
    areas.append(area);
    area->installEventFilter(KeptClearWatcher::instance());
    relayoutToastsOf(area);
}

void KorvaToast::keepOutOfFocus(QWidget* floating)
{
    if (!floating)
        return;
    FloatingFocusGuard::ensure();
    floating->setAttribute(Qt::WA_ShowWithoutActivating);
    floating->setProperty(kKeptOutOfFocus, true);
    QList<QWidget*> widgets = floating->findChildren<QWidget*>();
    widgets.prepend(floating);
    for (QWidget* widget : std::as_const(widgets)) {
        const Qt::FocusPolicy policy = widget->focusPolicy();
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
    keepOutOfFocus(view);
    // While toasts show, what comes, goes or moves in the window may come under them.
    if (m_active.isEmpty())
        qApp->installEventFilter(this);
    m_active.append(view);
    connect(view, &ToastView::closeRequested, this, [this, view] { dismiss(view); });
    relayout();
    view->show();
    view->raise();
    // What opened the message may still be settling (a dialog closing, rows coming).
    relayoutSoon();
    if (m_animations && !Motion::reduced())
        view->playEntrance();
    if (spec.duration.count() > 0) {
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
    view->deleteLater();
    if (m_active.isEmpty())
        qApp->removeEventFilter(this);
    relayout();
    Q_EMIT toastsChanged();
}

void KorvaToast::relayout()
{
    m_relayoutPending = false;
    m_active.removeAll(QPointer<ToastView>());
    if (m_active.isEmpty())
        return;
    const QRect area = placementArea();
    const int right = area.right() + 1 - ToastView::kEdgeOffset;
    const int top = freeTop(right);
    for (int i = 0; i < m_active.size(); ++i)
        m_active[i]->setSlot(i, top, right);
}

void KorvaToast::relayoutSoon()
{
    if (m_relayoutPending)
        return;
    m_relayoutPending = true;
    QTimer::singleShot(0, this, &KorvaToast::relayout);
}

QRect KorvaToast::placementArea() const
{
    for (const auto& area : std::as_const(placementAreas())) {
        if (area && area->isVisible() && area->window() == m_window)
            return rectInWindow(area, m_window) & m_window->rect();
    }
    return m_window->rect();
}

// From the top (below the bars kept clear) down the column the stack stands in, the first
// place where it covers nothing to press; without one, the lowest place where it covers
// no control but a list's rows; without that either, the bottom of the area.
int KorvaToast::freeTop(int right) const
{
    int width = 0;
    int height = 0;
    for (int i = 0; i < m_active.size(); ++i) {
        const QSize card = m_active.at(i)->cardSize();
        width = std::max(width, card.width());
        height = std::max(height, ToastView::kSlotPitch * i + card.height());
    }
    const QRect area = placementArea();
    const int top = std::max(firstSlotTop(), area.top() + ToastView::kEdgeOffset);
    const int bottom = area.bottom() + 1 - ToastView::kEdgeOffset;
    if (top + height > bottom)
        return top;
    const QRect column(right - width - kControlGap, area.top(), width + 2 * kControlGap, area.height());
    QList<QRect> controls;
    QList<QRect> lists;
    for (const QWidget* widget : m_window->findChildren<QWidget*>()) {
        if (widget->isWindow() || !widget->isVisible() || keptOutOfFocus(widget))
            continue;
        const ToastObstacle kind = obstacleKind(widget);
        if (kind == ToastObstacle::none)
            continue;
        const QRect shown = shownRect(widget, m_window);
        if (shown.isEmpty() || !shown.intersects(column))
            continue;
        (kind == ToastObstacle::list ? lists : controls).append(shown.adjusted(0, -kControlGap, 0, kControlGap));
    }
    const auto stackAt = [&](int y) { return QRect(right - width - kControlGap, y, width + 2 * kControlGap, height); };
    for (int y = top; y + height <= bottom;) {
        int below = -1;
        for (const QList<QRect>* obstacles : { &controls, &lists }) {
            for (const QRect& obstacle : *obstacles) {
                if (obstacle.intersects(stackAt(y)))
                    below = std::max(below, obstacle.bottom() + 1);
            }
        }
        if (below < 0)
            return y;
        y = below;
    }
    for (int y = bottom - height; y >= top;) {
        int above = -1;
        for (const QRect& obstacle : std::as_const(controls)) {
            if (obstacle.intersects(stackAt(y)))
                above = above < 0 ? obstacle.top() : std::min(above, obstacle.top());
        }
        if (above < 0)
            return y;
        y = above - height;
    }
    return bottom - height;
}

int KorvaToast::firstSlotTop() const
{
    int top = ToastView::kEdgeOffset;
    for (const auto& area : std::as_const(keptClearAreas())) {
        // An area moved to another window no longer concerns this one.
        if (area && area->isVisible() && area->window() == m_window) {
            const int bottom = area->mapTo(m_window, QPoint(0, area->height())).y();
            top = std::max(top, bottom + ToastView::kEdgeOffset);
        }
    }
    return top;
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
    const QEvent::Type type = event->type();
    if (watched == m_window) {
        if (type == QEvent::Resize) {
            relayout();
        } else if (type == QEvent::ChildAdded && !m_active.isEmpty() && !m_raisePending) {
            // A layer added after the toasts (a dialog) must stay below them.
            m_raisePending = true;
            QTimer::singleShot(0, this, &KorvaToast::raiseAll);
        }
    }
    // A widget deleted without being hidden first (a dialog's backdrop) tells only its
    // parent, by the child's removal; nothing of the child can be read by then (it no
    // longer even says it was a widget), so any removal looks again, once per turn.
    const bool childGone = type == QEvent::ChildRemoved;
    if ((childGone || type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize)
        && watched->isWidgetType() && !m_active.isEmpty()) {
        // A control that comes, goes or moves in the window (a row of chips shown, a
        // dialog gone) may call for another place; the toasts' own moves do not.
        const auto* widget = static_cast<const QWidget*>(watched);
        if ((childGone || widget != m_window) && widget->window() == m_window && !keptOutOfFocus(widget))
            relayoutSoon();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_korva_toast.cpp"
