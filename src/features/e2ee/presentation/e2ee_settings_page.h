#pragma once

#include "features/e2ee/presentation/e2ee_settings_dependencies.h"

#include <QWidget>

namespace korvane {

// The user's end-to-end encryption keys. Only a signed-in user of a business tier sees
// the keys screen (and only then is the service asked anything); anyone else sees that
// the feature is reserved to those tiers. Follows the session as it changes.
class E2eeSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit E2eeSettingsPage(E2eeSettingsDependencies deps, QWidget* parent = nullptr);

private:
    void refreshAccess();
    QWidget* buildReservedScreen();

    E2eeSettingsDependencies m_deps;
    QWidget* m_screen = nullptr;
    bool m_keysShown = false;
};

} // namespace korvane
