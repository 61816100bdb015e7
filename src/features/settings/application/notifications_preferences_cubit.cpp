/*
 * Mirrors six stored on/off choices in one published state. load() fills the whole state from the
 * store, and the setters all go through write(), which changes one key and the matching field.
 */
#include "features/settings/application/notifications_preferences_cubit.h"

#include "platform_adapter/preferences.h"

namespace korvane {

NotificationsPreferencesCubit::NotificationsPreferencesCubit(Preferences& preferences, QObject* parent)
    : StateHolder(NotificationsPreferencesState {}, parent)
    , m_preferences(preferences)
{
}

void NotificationsPreferencesCubit::load()
{
    // Only a stored false turns a choice off.
    const auto flag = [this](const QString& key) { return m_preferences.getBool(key).value_or(true); };
    // One publish for all six values, so listeners do not see a half-loaded state. The designated
    // initializers must keep the order in which the struct declares its fields.
    publish(NotificationsPreferencesState {
        .globalEnabled = flag(globalKey),
        .emailDigest = flag(emailDigestKey),
        .shares = flag(sharesKey),
        .downloads = flag(downloadsKey),
        .activity = flag(activityKey),
        .quotas = flag(quotasKey),
    });
}

// key and field must name the same choice: a mismatched pair would show one switch changed now and
// another after the next load().
void NotificationsPreferencesCubit::write(const QString& key, bool value, bool NotificationsPreferencesState::*field)
{
    m_preferences.setBool(key, value);
    // The state current once the write is through, so a change made meanwhile survives.
    NotificationsPreferencesState next = state();
    next.*field = value;
    publish(next);
}

void NotificationsPreferencesCubit::setGlobal(bool value)
{
    write(globalKey, value, &NotificationsPreferencesState::globalEnabled);
}

void NotificationsPreferencesCubit::setEmailDigest(bool value)
{
    write(emailDigestKey, value, &NotificationsPreferencesState::emailDigest);
}

void NotificationsPreferencesCubit::setShares(bool value)
{
    write(sharesKey, value, &NotificationsPreferencesState::shares);
}

void NotificationsPreferencesCubit::setDownloads(bool value)
{
    write(downloadsKey, value, &NotificationsPreferencesState::downloads);
}

void NotificationsPreferencesCubit::setActivity(bool value)
{
    write(activityKey, value, &NotificationsPreferencesState::activity);
}

void NotificationsPreferencesCubit::setQuotas(bool value)
{
    write(quotasKey, value, &NotificationsPreferencesState::quotas);
}

} // namespace korvane

#include "moc_notifications_preferences_cubit.cpp"
