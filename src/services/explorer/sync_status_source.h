#pragma once

#include "services/explorer/sync_mode.h"

#include <QObject>

namespace korvane {

// The sync status as the Explorer status service follows it: one signal per new state
// of the sync engine's status holder, carrying its mode (which may equal the previous
// one). The sync engine provides it; without one the status is published only at
// start-up.
class SyncStatusSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SyncStatusSource() override;

Q_SIGNALS:
    void statusChanged(korvane::SyncMode mode);
};

} // namespace korvane
