/*
 * Tells the locator how to build the objects behind notifications, activity, comments, tags,
 * locks, versions, shared items, favorites and recent files. The data sources are singletons over
 * the one HttpClient, some with the Clock as well, and the two badges are singletons on top of
 * them. The list and item holders are factories that return a unique_ptr, so whoever asks owns a
 * fresh one. Builders look up what they need from the locator passed to them, so the order of the
 * calls here is free, but HttpClient, Clock and the other outside services must be registered
 * before a dependent object is resolved.
 */
#include "app/locator/registrations.h"
#include "core/common/clock.h"
#include "core/locator/service_locator.h"
#include "desktop/system_notifier.h"
#include "features/collaboration/application/activity_feed_cubit.h"
#include "features/collaboration/application/favorites_cubit.h"
#include "features/collaboration/application/item_collaboration_cubits.h"
#include "features/collaboration/application/notification_preferences.h"
#include "features/collaboration/application/notifications_badge_cubit.h"
#include "features/collaboration/application/notifications_list_cubit.h"
#include "features/collaboration/application/recent_files_cubit.h"
#include "features/collaboration/application/shared_items_cubit.h"
#include "features/collaboration/application/unread_badge_cubit.h"
#include "features/collaboration/data/activity_remote_datasource.h"
#include "features/collaboration/data/favorites_remote_datasource.h"
#include "features/collaboration/data/item_collaboration_remote.h"
#include "features/collaboration/data/notifications_remote_datasource.h"
#include "features/collaboration/data/recent_remote_datasource.h"
#include "features/collaboration/data/shared_with_me_remote_datasource.h"
#include "features/files/application/deletion_broadcaster.h"
#include "features/settings/application/notifications_preferences_cubit.h"
#include "services/network/http_client.h"

namespace korvane::locator {

void registerCollaboration(ServiceLocator& locator)
{
    locator.registerLazySingleton<NotificationsRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<NotificationsRemoteDatasource>(l.get<HttpClient>()); });
    locator.registerLazySingleton<ActivityRemoteDatasource>([](ServiceLocator& l) {
        return std::make_shared<ActivityRemoteDatasource>(l.get<HttpClient>(), l.get<Clock>());
    });
    // The user's choices, as the settings keep them on this device.
    locator.registerLazySingleton<NotificationPreferences>([](ServiceLocator& l) -> std::shared_ptr<NotificationPreferences> {
        // The settings' own object is handed out under the interface type, not a second one built
        // from it. Both registrations therefore share one state, and a choice changed in the
        // settings is what the badge reads through its reference.
        return l.shared<NotificationsPreferencesCubit>();
    });
    locator.registerLazySingleton<NotificationsBadgeCubit>([](ServiceLocator& l) {
        // The system notifier is optional and is looked up once, when the badge is built. Without
        // one, notify stays default-constructed and the badge is still created; a notifier
        // registered after that moment is not picked up.
        SystemNotifier* notifier = l.isRegistered<SystemNotifier>() ? &l.get<SystemNotifier>() : nullptr;
        NotificationsBadgeCubit::Notify notify;
        // The lambda keeps a bare pointer, so the notifier has to outlive the badge.
        if (notifier)
            notify = [notifier](const QString& title, const QString& body) { notifier->notify(title, body); };
        return std::make_shared<NotificationsBadgeCubit>(
            l.get<NotificationsRemoteDatasource>(), l.get<NotificationPreferences>(), std::move(notify));
    });
    locator.registerLazySingleton<UnreadBadgeCubit>(
        [](ServiceLocator& l) { return std::make_shared<UnreadBadgeCubit>(l.get<ActivityRemoteDatasource>()); });
    // A marked notification makes the bell count again at once.
    locator.registerFactory<NotificationsListCubit>([](ServiceLocator& l) {
        // Resolved here so that the callback holds the shared badge and not the locator. Two open
        // lists are two holders, yet both refresh the same badge, which must outlive them.
        NotificationsBadgeCubit* badge = &l.get<NotificationsBadgeCubit>();
        return std::make_unique<NotificationsListCubit>(
            l.get<NotificationsRemoteDatasource>(), [badge] { badge->refreshNow(); }, l.get<Clock>());
    });
    locator.registerLazySingleton<CommentsRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<CommentsRemoteDatasource>(l.get<HttpClient>()); });
    locator.registerLazySingleton<TagRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<TagRemoteDatasource>(l.get<HttpClient>()); });
    locator.registerLazySingleton<LockRemoteDatasource>(
        [](ServiceLocator& l) { return std::make_shared<LockRemoteDatasource>(l.get<HttpClient>()); });
    // Also the sync engine's source of replaced versions: one client of stored versions.
    locator.registerLazySingleton<VersionRemoteDatasource>([](ServiceLocator& l) {
        return std::make_shared<VersionRemoteDatasource>(l.get<HttpClient>(), l.get<Clock>());
    });
    locator.registerFactory<ItemTagsCubit>(
        [](ServiceLocator& l) { return std::make_unique<ItemTagsCubit>(l.get<TagRemoteDatasource>()); });
    locator.registerFactory<ItemLockCubit>([](ServiceLocator& l) {
        // The user is asked for at each call, not fixed when the holder is built, so a sign-out or
        // a change of account shows in the next answer; it is nullopt while no session is
        // authenticated. The locator must outlive the holder.
        ServiceLocator* services = &l;
        return std::make_unique<ItemLockCubit>(
            l.get<LockRemoteDatasource>(), [services] { return currentUserId(*services); });
    });
    locator.registerFactory<ActivityFeedCubit>([](ServiceLocator& l) {
        // Same arrangement as for the notifications list, but with the activity badge: every feed
        // made by this factory refreshes the one UnreadBadgeCubit.
        UnreadBadgeCubit* badge = &l.get<UnreadBadgeCubit>();
        return std::make_unique<ActivityFeedCubit>(l.get<ActivityRemoteDatasource>(), [badge] { badge->refreshNow(); });
    });
    locator.registerLazySingleton<SharedWithMeRemoteDatasource>([](ServiceLocator& l) {
        return std::make_shared<SharedWithMeRemoteDatasource>(l.get<HttpClient>(), l.get<Clock>());
    });
    locator.registerFactory<SharedWithMeCubit>(
        [](ServiceLocator& l) { return std::make_unique<SharedWithMeCubit>(l.get<SharedWithMeRemoteDatasource>()); });
    // Both directions of sharing read through the same SharedWithMeRemoteDatasource, so a change
    // to that data source affects both lists.
    locator.registerFactory<SharedByMeCubit>(
        [](ServiceLocator& l) { return std::make_unique<SharedByMeCubit>(l.get<SharedWithMeRemoteDatasource>()); });
    locator.registerLazySingleton<FavoritesRemoteDatasource>([](ServiceLocator& l) {
        return std::make_shared<FavoritesRemoteDatasource>(l.get<HttpClient>(), l.get<Clock>());
    });
    locator.registerFactory<FavoritesCubit>(
        [](ServiceLocator& l) { return std::make_unique<FavoritesCubit>(l.get<FavoritesRemoteDatasource>()); });
    locator.registerLazySingleton<RecentRemoteDatasource>([](ServiceLocator& l) {
        return std::make_shared<RecentRemoteDatasource>(l.get<HttpClient>(), l.get<Clock>());
    });
    locator.registerFactory<RecentFilesCubit>([](ServiceLocator& l) {
        // The DeletionBroadcaster is not registered in this function; it has to be in the locator
        // before the first recent-files holder is requested.
        return std::make_unique<RecentFilesCubit>(l.get<RecentRemoteDatasource>(), l.get<DeletionBroadcaster>());
    });
}

} // namespace korvane::locator
