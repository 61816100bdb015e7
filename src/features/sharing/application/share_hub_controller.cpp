/*
 * Turns the share dialog's actions into calls on the item's holders, adding the drive and item ids
 * to each. Staging collects recipients in m_staged, and share() sends them and removes those that
 * succeeded. The other share changes are plain forwards, and the link methods go through m_link. A
 * coroutine that needs members after a wait checks m_lifetime first, because the controller can be
 * destroyed while a request runs.
 */
#include "features/sharing/application/share_hub_controller.h"

#include "core/common/clock.h"
#include "core/common/lifetime_guard.h"
#include "features/sharing/application/item_public_link_cubit.h"
#include "features/sharing/application/item_shares_cubit.h"
#include "features/sharing/data/public_link_remote_datasource.h"
#include "features/sharing/domain/share_principal_rules.h"

#include <QSet>

namespace korvane {

ShareHubController::ShareHubController(
    QString driveId, QString itemId, ItemSharesCubit& shares, std::optional<ShareHubLinkServices> link)
    : m_driveId(std::move(driveId))
    , m_itemId(std::move(itemId))
    , m_shares(shares)
    , m_link(std::move(link))
{
}

ShareHubController::~ShareHubController() = default;

bool ShareHubController::isStaged(const QString& id) const
{
    for (const StagedRecipient& staged : m_staged) {
        if (staged.id == id)
            return true;
    }
    return false;
}

void ShareHubController::stageRecipient(const Recipient& recipient)
{
    if (isStaged(recipient.id))
        return;
    // The label falls back from the display name to the email, then to the id: a recipient with
    // only an id is shown by that id.
    QString name = recipient.displayName;
    if (name.isEmpty())
        name = recipient.email;
    if (name.isEmpty())
        name = recipient.id;
    m_staged.append({ recipient.id, recipient.type, name });
}

bool ShareHubController::stageTypedEmail(const QString& text)
{
    if (!isShareEmail(text) || isStaged(text))
        return false;
    m_staged.append({ text, SharePrincipalType::externalEmail, text });
    return true;
}

void ShareHubController::unstage(const QString& id)
{
    m_staged.removeIf([&id](const StagedRecipient& staged) { return staged.id == id; });
}

QCoro::Task<bool> ShareHubController::share(SharePreset preset, bool disableDownload, std::optional<QString> note)
{
    // Cleared before the early return too, so that failures of an earlier batch do not outlast a
    // new share action.
    m_lastBatchFailures.clear();
    if (m_staged.isEmpty())
        co_return true;
    const SharePermission permission = SharePresetMapping::permissionOf(preset);
    // The controller goes with the dialog; the holder's answer may come after it.
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    // One recipient goes through grant(), which answers only yes or no: a refusal keeps the
    // recipient staged and leaves m_lastBatchFailures empty.
    if (m_staged.size() == 1) {
        const StagedRecipient only = m_staged.first();
        QCoro::Task<bool> granting = m_shares.grant(
            m_driveId, m_itemId, permission, only.id, only.type, only.displayName, note, disableDownload);
        const bool granted = co_await std::move(granting);
        // The outcome is returned even when the controller is gone; only clearing the staging
        // needs it alive.
        if (alive && granted)
            m_staged.clear();
        co_return granted;
    }
    QList<BatchShareRecipient> recipients;
    for (const StagedRecipient& staged : m_staged)
        recipients.append({ staged.id, staged.type, staged.displayName, std::nullopt });
    QCoro::Task<std::optional<BatchShareResult>> batch
        = m_shares.grantBatch(m_driveId, m_itemId, permission, recipients, note, disableDownload);
    const std::optional<BatchShareResult> result = co_await std::move(batch);
    // Without a result nothing is known to be shared, so the whole staging is kept for another
    // try.
    if (!alive || !result)
        co_return false;
    if (!result->failed.isEmpty()) {
        QSet<QString> failedIds;
        for (const BatchShareFailure& failure : result->failed)
            failedIds.insert(failure.recipientId);
        // With A, B and C staged and B failed, A and C are removed, B stays for a retry and the
        // answer is false.
        m_staged.removeIf([&failedIds](const StagedRecipient& staged) { return !failedIds.contains(staged.id); });
        m_lastBatchFailures = result->failed;
        co_return false;
    }
    m_staged.clear();
    co_return true;
}

QCoro::Task<std::optional<BatchShareResult>> ShareHubController::inviteExternal(
    QList<QString> emails, SharePreset preset, std::optional<QString> note)
{
    QList<BatchShareRecipient> recipients;
    QSet<QString> seen;
    for (const QString& email : emails) {
        // Invalid and repeated addresses are skipped silently; the comparison is exact, so two
        // spellings that differ in case count as two.
        if (!isShareEmail(email) || seen.contains(email))
            continue;
        seen.insert(email);
        recipients.append({ email, SharePrincipalType::externalEmail, email, std::nullopt });
    }
    if (recipients.isEmpty())
        co_return std::nullopt;
    QCoro::Task<std::optional<BatchShareResult>> batch = m_shares.grantBatch(
        m_driveId, m_itemId, SharePresetMapping::permissionOf(preset), recipients, note, false);
    // No member is touched after this wait, so no lifetime check is needed. Recipients that failed
    // are reported in the returned result alone; m_lastBatchFailures keeps what share() left
    // there.
    const std::optional<BatchShareResult> result = co_await std::move(batch);
    co_return result;
}

QCoro::Task<> ShareHubController::changeRole(Share share, SharePreset preset)
{
    QCoro::Task<> change
        = m_shares.updatePermission(m_driveId, m_itemId, share.id, SharePresetMapping::permissionOf(preset));
    co_await std::move(change);
}

QCoro::Task<> ShareHubController::editShare(
    Share share, std::optional<bool> disableDownload, std::optional<QDateTime> expiresAt, std::optional<QString> note)
{
    // The holder takes the expiry before the download ban, the reverse of this method's own
    // parameters.
    QCoro::Task<> change = m_shares.editShare(m_driveId, m_itemId, share.id, expiresAt, disableDownload, note);
    co_await std::move(change);
}

QCoro::Task<> ShareHubController::revoke(Share share)
{
    QCoro::Task<> change = m_shares.revoke(m_driveId, m_itemId, share.id);
    co_await std::move(change);
}

QCoro::Task<> ShareHubController::denyPrincipal(Share share)
{
    // The ban is addressed to the share's principal, by id and type, rather than to the share's
    // own id as in revoke().
    QCoro::Task<> change = m_shares.denyAccess(m_driveId, m_itemId, share.principalId(), share.principalType());
    co_await std::move(change);
}

QCoro::Task<> ShareHubController::reloadShares()
{
    QCoro::Task<> loading = m_shares.load(m_driveId, m_itemId);
    co_await std::move(loading);
}

QCoro::Task<bool> ShareHubController::saveLink(PublicLinkSettings settings)
{
    // Like the other link methods, this dereferences m_link unchecked: call it only when
    // hasPublicLink() is true.
    QCoro::Task<bool> saving = m_link->cubit.save(m_driveId, m_itemId, std::move(settings));
    const bool saved = co_await std::move(saving);
    co_return saved;
}

QCoro::Task<> ShareHubController::makePublic()
{
    QCoro::Task<> change = m_link->cubit.makePublic(m_driveId, m_itemId);
    co_await std::move(change);
}

QCoro::Task<> ShareHubController::revokeLink()
{
    QCoro::Task<> change = m_link->cubit.revoke(m_driveId, m_itemId);
    co_await std::move(change);
}

QCoro::Task<> ShareHubController::reloadPublicLink()
{
    QCoro::Task<> loading = m_link->cubit.load(m_driveId, m_itemId);
    co_await std::move(loading);
}

QCoro::Task<LinkCopyOutcome> ShareHubController::copyPublicLink(std::optional<PublicLink> shown)
{
    // A copy, so that the address builder and the clipboard function remain usable if the
    // controller goes during the wait. The holder, service and clock in it are references and must
    // outlive the call.
    const ShareHubLinkServices link = *m_link;
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    std::optional<PublicLink> active;
    // A shown link that is still active by the clock is copied without asking the service.
    if (shown && shown->isActive(link.clock.nowUtc()))
        active = shown;
    if (!active) {
        QCoro::Task<std::optional<PublicLink>> fetching = link.remote.get(m_driveId, m_itemId);
        std::optional<PublicLink> current = co_await std::move(fetching);
        // The service's answer is checked against the clock as well, read again because time has
        // passed during the wait.
        if (current && current->isActive(link.clock.nowUtc()))
            active = std::move(current);
    }
    if (!active) {
        // A new link made here would carry none of the old one's protections: the owner
        // sees the link as it stands and chooses again.
        if (alive) {
            // Reloading reads the controller's ids and link, hence the check that it is still
            // alive; the outcome is inactive either way.
            QCoro::Task<> reloading = reloadPublicLink();
            co_await std::move(reloading);
        }
        co_return LinkCopyOutcome::inactive;
    }
    link.setClipboard(link.urls.forLink(*active));
    co_return LinkCopyOutcome::copied;
}

int ShareHubController::addLinkSecurityListener(LinkSecurityListener listener)
{
    // Ids count up from 1 and are not reused after a removal, so a late removal with an old id
    // cannot hit a newer listener.
    const int id = m_nextListener++;
    m_linkListeners.append({ id, std::move(listener) });
    return id;
}

void ShareHubController::removeLinkSecurityListener(int id)
{
    // An id that is not registered removes nothing.
    m_linkListeners.removeIf([id](const QPair<int, LinkSecurityListener>& entry) { return entry.first == id; });
}

} // namespace korvane
