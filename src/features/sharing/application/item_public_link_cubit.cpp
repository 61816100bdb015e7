/*
 * Loads, creates, changes and revokes the public link of an item through the remote source and
 * publishes the outcome as a state. A change takes the m_busy flag in beginChange, awaits the
 * service and frees the flag through endChange. Three watches decide what a resumed coroutine may
 * still do: one for the open holder, one for the newest load, and one for the object itself, which
 * guards the write to m_busy. load does not take the flag, so it can run beside a change.
 */
#include "features/sharing/application/item_public_link_cubit.h"

#include "core/common/clock.h"
#include "features/sharing/application/sharing_log.h"
#include "features/sharing/data/public_link_remote_datasource.h"
#include "features/sharing/domain/public_link_failure.h"

namespace korvane {

ItemPublicLinkCubit::ItemPublicLinkCubit(PublicLinkRemoteDatasource& remote, const Clock& clock, QObject* parent)
    : StateHolder<ItemPublicLinkState>(ItemPublicLinkLoading {}, parent)
    , m_remote(remote)
    , m_clock(clock)
{
}

// Points into the current state, so it must not be kept across a publish; save and makePublic copy
// the link before they await. Null means no loaded state, while a pointer to an empty optional
// means the item is known to have no link.
const std::optional<PublicLink>* ItemPublicLinkCubit::loadedLink() const
{
    const auto* loaded = as<ItemPublicLinkLoaded>();
    return loaded ? &loaded->link : nullptr;
}

QCoro::Task<> ItemPublicLinkCubit::load(QString driveId, QString itemId)
{
    const LifetimeGuard::Watch alive = watch();
    // Renewing the guard outdates the watch of an earlier load: if A is still awaited when B
    // starts, A's answer finds latest false and is dropped, even when it arrives after B's.
    const LifetimeGuard::Watch latest = m_loads.renew();
    publish(ItemPublicLinkLoading {});
    PublicLinkRemoteDatasource& remote = m_remote;
    std::exception_ptr error;
    try {
        std::optional<PublicLink> link = co_await remote.get(driveId, itemId);
        if (!alive || !latest)
            co_return;
        publish(ItemPublicLinkLoaded { std::move(link), false });
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive || !latest)
        co_return;
    publishFailure("load public link failed", error);
}

bool ItemPublicLinkCubit::beginChange()
{
    if (m_busy)
        return false;
    m_busy = true;
    if (const auto* loaded = as<ItemPublicLinkLoaded>())
        publish(ItemPublicLinkLoaded { loaded->link, true });
    return true;
}

// The watch is tested first because m_busy belongs to an object that may be gone when the awaited
// call returns. A closed holder that still exists gets its flag cleared all the same.
void ItemPublicLinkCubit::endChange(const LifetimeGuard::Watch& exists)
{
    if (exists)
        m_busy = false;
}

void ItemPublicLinkCubit::publishFailure(const char* what, std::exception_ptr error)
{
    const QString message = publicLinkFailureMessage(error);
    // The scrubbed text only: a server message may echo what was sent.
    qCWarning(lcSharing).noquote() << what << message;
    publish(ItemPublicLinkError { message });
}

QCoro::Task<bool> ItemPublicLinkCubit::save(QString driveId, QString itemId, PublicLinkSettings settings)
{
    if (!beginChange())
        co_return false;
    const LifetimeGuard::Watch exists = m_object.watch();
    const LifetimeGuard::Watch alive = watch();
    const std::optional<PublicLink>* shown = loadedLink();
    const std::optional<PublicLink> existing = shown ? *shown : std::nullopt;
    PublicLinkRemoteDatasource& remote = m_remote;
    std::exception_ptr error;
    try {
        std::optional<PublicLink> saved;
        if (existing && existing->isActive(m_clock.nowUtc())) {
            PublicLinkChange change;
            change.removePassword = settings.removePassword;
            change.password = settings.password;
            // A removal flag is set only when the link had a value and the settings have none: a
            // limit of 10 with empty settings gives removeMaxDownloads true, a link without a
            // limit gives false. The expiry follows the same rule.
            change.removeMaxDownloads = existing->maxDownloads.has_value() && !settings.maxDownloads;
            change.maxDownloads = settings.maxDownloads;
            change.removeExpiresAt = existing->expiresAt.has_value() && !settings.expiresAt;
            change.expiresAt = settings.expiresAt;
            change.allowWatermark = settings.allowWatermark;
            change.allowComment = settings.allowComment;
            change.requireAuthentication = settings.requireAuthentication;
            change.disableDownload = settings.disableDownload;
            change.permission = settings.permission;
            PublicLink updated = co_await remote.update(driveId, itemId, std::move(change));
            saved = std::move(updated);
        } else {
            PublicLinkCreation creation { settings.password, settings.maxDownloads, settings.expiresAt,
                settings.permission, settings.allowWatermark, settings.allowComment, settings.requireAuthentication,
                settings.disableDownload };
            PublicLink created = co_await remote.create(driveId, itemId, std::move(creation));
            saved = std::move(created);
        }
        // Freed before publishing, so a listener that reacts to the new state by starting another
        // change is not refused.
        endChange(exists);
        if (alive)
            publish(ItemPublicLinkLoaded { std::move(saved), false });
        co_return true;
    } catch (...) {
        // Kept for use after the handler, since C++ does not allow co_await inside a catch block
        // and the reload below needs one.
        error = std::current_exception();
    }
    if (!alive) {
        endChange(exists);
        co_return false;
    }
    if (isPublicLinkAlreadyExists(error)) {
        // Someone else made the link meanwhile: show it, and say that these settings
        // (a typed password among them) were not applied rather than dropping them unsaid.
        QCoro::Task<> reload = load(driveId, itemId);
        // The flag stays taken until the reload ends, so another change cannot slip in between.
        co_await std::move(reload);
        endChange(exists);
        if (alive)
            Q_EMIT settingsNotApplied(kNotAppliedMessage);
        co_return false;
    }
    endChange(exists);
    publishFailure("save public link failed", error);
    co_return false;
}

QCoro::Task<> ItemPublicLinkCubit::makePublic(QString driveId, QString itemId)
{
    if (!beginChange())
        co_return;
    const LifetimeGuard::Watch exists = m_object.watch();
    const LifetimeGuard::Watch alive = watch();
    const std::optional<PublicLink>* shown = loadedLink();
    const std::optional<PublicLink> existing = shown ? *shown : std::nullopt;
    PublicLinkRemoteDatasource& remote = m_remote;
    std::exception_ptr error;
    try {
        // Starts as the copy so that an active link without a password, which needs no request, is
        // published again unchanged with its mutating mark cleared.
        std::optional<PublicLink> result = existing;
        if (!existing || !existing->isActive(m_clock.nowUtc())) {
            const PublicLinkCreation defaults {};
            PublicLink created = co_await remote.create(driveId, itemId, defaults);
            result = std::move(created);
        } else if (existing->requiresPassword) {
            PublicLinkChange change;
            change.removePassword = true;
            PublicLink updated = co_await remote.update(driveId, itemId, std::move(change));
            result = std::move(updated);
        }
        endChange(exists);
        if (alive)
            publish(ItemPublicLinkLoaded { std::move(result), false });
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    endChange(exists);
    if (alive)
        publishFailure("makePublic failed", error);
}

QCoro::Task<> ItemPublicLinkCubit::revoke(QString driveId, QString itemId)
{
    if (!beginChange())
        co_return;
    const LifetimeGuard::Watch exists = m_object.watch();
    const LifetimeGuard::Watch alive = watch();
    PublicLinkRemoteDatasource& remote = m_remote;
    std::exception_ptr error;
    try {
        co_await remote.revoke(driveId, itemId);
        endChange(exists);
        // An empty link in a loaded state already says that the item has none, so no reload
        // follows a revoke.
        if (alive)
            publish(ItemPublicLinkLoaded { std::nullopt, false });
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    endChange(exists);
    if (alive)
        publishFailure("revoke public link failed", error);
}

} // namespace korvane

#include "moc_item_public_link_cubit.cpp"
