/*
 * Queues each event as a lambda holding its own copy, since the caller's reference may be gone
 * when it runs.
 */
#include "features/files/application/deletion_broadcaster.h"

namespace korvane {

DeletionBroadcaster::DeletionBroadcaster(QObject* parent)
    : QObject(parent)
{
}

void DeletionBroadcaster::emitEvent(const DeletionEvent& event)
{
    QMetaObject::invokeMethod(
        this, [this, event] { Q_EMIT events(event); }, Qt::QueuedConnection);
}

} // namespace korvane

#include "moc_deletion_broadcaster.cpp"
