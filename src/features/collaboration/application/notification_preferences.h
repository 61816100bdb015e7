#pragma once

namespace korvane {

// The user's choices of desktop notifications, kept on this device. Only the master
// switch and the flags of shares, activity and quotas decide what is announced; the
// e-mail digest and downloads are stored and shown only.
struct NotificationsPreferencesState {
    bool globalEnabled = true;
    bool emailDigest = true;
    bool shares = true;
    bool downloads = true;
    bool activity = true;
    bool quotas = true;

    bool operator==(const NotificationsPreferencesState&) const = default;
};

// What the notification poller reads; the settings' holder serves it.
class NotificationPreferences {
public:
    virtual ~NotificationPreferences() = default;
    virtual NotificationsPreferencesState current() const = 0;
};

// Every kind announced: the defaults, for a poller without stored choices.
class AllNotificationPreferences final : public NotificationPreferences {
public:
    NotificationsPreferencesState current() const override { return {}; }
};

} // namespace korvane
