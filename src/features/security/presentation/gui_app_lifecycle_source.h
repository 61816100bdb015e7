#pragma once

#include "features/security/application/app_lifecycle_source.h"

namespace korvane {

// The GUI application's state changes, as life-cycle states.
class GuiAppLifecycleSource : public AppLifecycleSource {
    Q_OBJECT
public:
    explicit GuiAppLifecycleSource(QObject* parent = nullptr);
};

} // namespace korvane
