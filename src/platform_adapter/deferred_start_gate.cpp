/*
 * Holds back work until the gate opens, once and for good; work arriving later runs at once.
 */
#include "platform_adapter/deferred_start_gate.h"

namespace korvane {

DeferredStartGate::DeferredStartGate(Initially initially, QObject* parent)
    : QObject(parent)
    , m_open(initially == Initially::Open)
{
}

void DeferredStartGate::whenOpen(QObject* context, std::function<void()> work)
{
    if (m_open) {
        work();
        return;
    }
    connect(this, &DeferredStartGate::opened, context, std::move(work), Qt::SingleShotConnection);
}

void DeferredStartGate::open()
{
    if (m_open)
        return;
    // Set before the signal, so work that calls whenOpen again runs immediately.
    m_open = true;
    Q_EMIT opened();
}

} // namespace korvane

#include "moc_deferred_start_gate.cpp"
