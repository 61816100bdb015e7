#pragma once

#include "features/settings/presentation/settings_frame.h"

namespace korvane {

class AppListTile;
class NotificationsPreferencesCubit;
class TextLabel;

// The device's notification choices: the master switch, and the four categories, which
// keep their values but cannot be changed while the master switch is off.
class NotificationsSettingsPage : public SettingsFrame {
    Q_OBJECT
public:
    explicit NotificationsSettingsPage(
        NotificationsPreferencesCubit& preferences, std::function<void()> onBack = {}, QWidget* parent = nullptr);

private:
    void refresh();

    NotificationsPreferencesCubit& m_preferences;
    AppListTile* m_global;
    TextLabel* m_categoriesHeader;
    TextLabel* m_fadedCategoriesHeader;
    AppListTile* m_shares;
    AppListTile* m_downloads;
    AppListTile* m_activity;
    AppListTile* m_quotas;
};

} // namespace korvane
