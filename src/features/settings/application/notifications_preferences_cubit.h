#pragma once

#include "core/common/state_holder.h"
#include "features/collaboration/application/notification_preferences.h"

#include <QString>

namespace korvane {

class Preferences;

// The device-local notification choices. All on until load() has read the store; each
// setter writes its key first and publishes only once the write went through, so a
// refused write leaves the state (and the switch that shows it) as it was.
class NotificationsPreferencesCubit : public StateHolder<NotificationsPreferencesState>,
                                      public NotificationPreferences {
    Q_OBJECT
public:
    static inline const QString globalKey = QStringLiteral("korvane.notif.enabled");
    static inline const QString emailDigestKey = QStringLiteral("korvane.notif.email");
    static inline const QString sharesKey = QStringLiteral("korvane.notif.shares");
    static inline const QString downloadsKey = QStringLiteral("korvane.notif.downloads");
    static inline const QString activityKey = QStringLiteral("korvane.notif.activity");
    static inline const QString quotasKey = QStringLiteral("korvane.notif.quotas");

    explicit NotificationsPreferencesCubit(Preferences& preferences, QObject* parent = nullptr);

    // An absent or unreadable key counts as on.
    void load();

    // Each throws PreferencesError when the store refuses the write.
    void setGlobal(bool value);
    void setEmailDigest(bool value);
    void setShares(bool value);
    void setDownloads(bool value);
    void setActivity(bool value);
    void setQuotas(bool value);

    NotificationsPreferencesState current() const override { return state(); }

private:
    void write(const QString& key, bool value, bool NotificationsPreferencesState::*field);

    Preferences& m_preferences;
};

} // namespace korvane
