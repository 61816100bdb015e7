#pragma once

namespace korvane {

// The user's choices of desktop notifications. Until the settings store them, every
// kind is on (AllNotificationPreferences).
struct NotificationsPreferencesState {
    bool globalEnabled = true;
    bool shares = true;
    bool quotas = true;
    bool activity = true;

    bool operator==(const NotificationsPreferencesState&) const = default;
};

class NotificationPreferences {
public:
    virtual ~NotificationPreferences() = default;
    virtual NotificationsPreferencesState current() const = 0;
};

class AllNotificationPreferences final : public NotificationPreferences {
public:
    NotificationsPreferencesState current() const override { return {}; }
};

} // namespace korvane
