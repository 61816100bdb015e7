#pragma once

#include "features/files/domain/deletion_event.h"

#include <QObject>

namespace korvane {

// The application-wide notice of deleted, trashed and restored items. Delivery is
// asynchronous (queued to the next turn of the event loop) to every listener connected
// at that moment; nothing is replayed to later listeners.
class DeletionBroadcaster : public QObject {
    Q_OBJECT
public:
    explicit DeletionBroadcaster(QObject* parent = nullptr);

    // Returns at once; listeners run later.
    void emitEvent(const DeletionEvent& event);

Q_SIGNALS:
    void events(const korvane::DeletionEvent& event);
};

} // namespace korvane
