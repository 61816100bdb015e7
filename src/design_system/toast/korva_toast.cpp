#include "design_system/toast/korva_toast.h"

#include "design_system/support/motion.h"
#include "design_system/support/timer_source.h"
#include "design_system/toast/toast_view.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace korvane {

KorvaToast::KorvaToast(QWidget* window)
    : QObject(window)
    , m_window(window)
    , m_timers(&TimerSource::system())
{
    setObjectName(QStringLiteral("korvaneToasts"));
    window->installEventFilter(this);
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
    KorvaToast* toasts = of(area);
    if (toasts->m_keptClear.contains(area))
        return;
    toasts->m_keptClear.append(area);
    area->installEventFilter(toasts);
    connect(area, &QObject::destroyed, toasts, &KorvaToast::relayout);
    toasts->relayout();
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
    m_active.append(view);
    connect(view, &ToastView::closeRequested, this, [this, view] { dismiss(view); });
    view->setSlot(static_cast<int>(m_active.size()) - 1, firstSlotTop());
    view->show();
    view->raise();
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
    relayout();
    Q_EMIT toastsChanged();
}

void KorvaToast::relayout()
{
    m_active.removeAll(QPointer<ToastView>());
    m_keptClear.removeAll(QPointer<QWidget>());
    const int top = firstSlotTop();
    for (int i = 0; i < m_active.size(); ++i)
        m_active[i]->setSlot(i, top);
}

int KorvaToast::firstSlotTop() const
{
    int top = ToastView::kEdgeOffset;
    for (const auto& area : m_keptClear) {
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
    } else if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize) {
        relayout(); // an area kept clear came, went or changed its bottom edge
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_korva_toast.cpp"
