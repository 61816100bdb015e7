#include "design_system/toast/korva_toast.h"

#include "design_system/support/motion.h"
#include "design_system/support/timer_source.h"
#include "design_system/toast/toast_view.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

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
    view->setSlot(static_cast<int>(m_active.size()) - 1);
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
        if (event->type() == QEvent::Resize) {
            relayout();
        } else if (event->type() == QEvent::ChildAdded && !m_active.isEmpty() && !m_raisePending) {
            // A layer added after the toasts (a dialog) must stay below them.
            m_raisePending = true;
            QTimer::singleShot(0, this, &KorvaToast::raiseAll);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_korva_toast.cpp"
