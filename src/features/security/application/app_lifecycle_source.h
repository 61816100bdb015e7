#pragma once

#include "features/security/domain/app_lifecycle_state.h"

#include <QObject>

namespace korvane {

// Where the application's life cycle comes from, so the lock follows it without
// knowing the GUI: the running program hands in GuiAppLifecycleSource.
class AppLifecycleSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed(AppLifecycleState state);
};

} // namespace korvane
