#pragma once

#include "core/common/lifetime_guard.h"
#include "features/sharing/application/item_public_link_state.h"
#include "features/sharing/domain/batch_share_result.h"
#include "features/sharing/domain/public_link.h"
#include "features/sharing/domain/public_link_url.h"
#include "features/sharing/domain/recipient.h"
#include "features/sharing/domain/share.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

class Clock;
class ItemPublicLinkCubit;
class ItemSharesCubit;
class PublicLinkRemoteDatasource;

// A recipient picked in the share dialog and not yet shared with: a principal, or an
// external address (its id is then the address).
struct StagedRecipient {
    QString id;
    SharePrincipalType type = SharePrincipalType::unknown;
    QString displayName;

    bool operator==(const StagedRecipient&) const = default;
};

// The item's public link as the share dialog reaches it: its holder, the service for a
// fresh look at the link, the address it is given out with, and the clipboard.
struct ShareHubLinkServices {
    ItemPublicLinkCubit& cubit;
    PublicLinkRemoteDatasource& remote;
    PublicLinkUrl urls;
    const Clock& clock;
    std::function<void(const QString& text)> setClipboard;
};

// What copying the link came to. A link that is no longer active is never replaced by
// a new open one behind the owner's back: the holder is reloaded and the owner saves.
enum class LinkCopyOutcome { copied, inactive };

// What the share dialog of one item does with its shares: it stages recipients, turns
// one share action into a single grant or one batch, keeps the failures of the last
// batch that failed in part, and forwards changes of existing shares to the item's
// holder with the item's ids. Failures of a whole change are reported by the holder's
// mutationFailed, never thrown.
class ShareHubController {
public:
    ShareHubController(QString driveId, QString itemId, ItemSharesCubit& shares,
        std::optional<ShareHubLinkServices> link = std::nullopt);
    ~ShareHubController();

    const QString& driveId() const { return m_driveId; }
    const QString& itemId() const { return m_itemId; }
    ItemSharesCubit& shares() const { return m_shares; }
    const QList<StagedRecipient>& staged() const { return m_staged; }
    const QList<BatchShareFailure>& lastBatchFailures() const { return m_lastBatchFailures; }

    // Unless its id is already staged.
    void stageRecipient(const Recipient& recipient);
    // False when the text is not a share address or is staged already (exact match).
    bool stageTypedEmail(const QString& text);
    void unstage(const QString& id);
    bool isStaged(const QString& id) const;

    // True when every staged recipient received a share (nothing staged: nothing sent).
    // After a batch that failed in part only the failed recipients stay staged.
    QCoro::Task<bool> share(SharePreset preset, bool disableDownload, std::optional<QString> note);
    // One batch to the valid addresses, without repeats, download ban off; none when no
    // address is valid or the batch failed or was refused. Staging is left alone.
    QCoro::Task<std::optional<BatchShareResult>> inviteExternal(
        QList<QString> emails, SharePreset preset, std::optional<QString> note);

    QCoro::Task<> changeRole(Share share, SharePreset preset);
    QCoro::Task<> editShare(
        Share share, std::optional<bool> disableDownload, std::optional<QDateTime> expiresAt, std::optional<QString> note);
    QCoro::Task<> revoke(Share share);
    QCoro::Task<> denyPrincipal(Share share);
    QCoro::Task<> reloadShares();

    // The public link's side; none without its services.
    bool hasPublicLink() const { return m_link.has_value(); }
    ItemPublicLinkCubit& publicLink() const { return m_link->cubit; }
    const Clock& clock() const { return m_link->clock; }
    QCoro::Task<bool> saveLink(PublicLinkSettings settings);
    QCoro::Task<> makePublic();
    QCoro::Task<> revokeLink();
    QCoro::Task<> reloadPublicLink();
    // The shown link's address on the clipboard while it is active; otherwise the
    // item's current link when the service still has an active one. Errors of the
    // service or the clipboard are thrown.
    QCoro::Task<LinkCopyOutcome> copyPublicLink(std::optional<PublicLink> shown);

    // The link block's way to open the password settings; nobody here calls them.
    using LinkSecurityListener = std::function<void()>;
    int addLinkSecurityListener(LinkSecurityListener listener);
    void removeLinkSecurityListener(int id);
    int linkSecurityListenerCount() const { return int(m_linkListeners.size()); }

private:
    QString m_driveId;
    QString m_itemId;
    ItemSharesCubit& m_shares;
    QList<StagedRecipient> m_staged;
    QList<BatchShareFailure> m_lastBatchFailures;
    std::optional<ShareHubLinkServices> m_link;
    QList<QPair<int, LinkSecurityListener>> m_linkListeners;
    int m_nextListener = 1;
    LifetimeGuard m_lifetime;
};

} // namespace korvane
