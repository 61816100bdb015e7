#pragma once

#include "core/common/lifetime_guard.h"
#include "features/sharing/domain/batch_share_result.h"
#include "features/sharing/domain/recipient.h"
#include "features/sharing/domain/share.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace korvane {

class ItemSharesCubit;

// A recipient picked in the share dialog and not yet shared with: a principal, or an
// external address (its id is then the address).
struct StagedRecipient {
    QString id;
    SharePrincipalType type = SharePrincipalType::unknown;
    QString displayName;

    bool operator==(const StagedRecipient&) const = default;
};

// What the share dialog of one item does with its shares: it stages recipients, turns
// one share action into a single grant or one batch, keeps the failures of the last
// batch that failed in part, and forwards changes of existing shares to the item's
// holder with the item's ids. Failures of a whole change are reported by the holder's
// mutationFailed, never thrown.
class ShareHubController {
public:
    ShareHubController(QString driveId, QString itemId, ItemSharesCubit& shares);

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

private:
    QString m_driveId;
    QString m_itemId;
    ItemSharesCubit& m_shares;
    QList<StagedRecipient> m_staged;
    QList<BatchShareFailure> m_lastBatchFailures;
    LifetimeGuard m_lifetime;
};

} // namespace korvane
