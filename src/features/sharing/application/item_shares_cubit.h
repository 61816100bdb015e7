#pragma once

#include "core/common/lifetime_guard.h"
#include "core/common/state_holder.h"
#include "features/sharing/application/item_shares_state.h"
#include "features/sharing/domain/batch_share_result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <exception>
#include <optional>

namespace korvane {

class PermissionCacheService;
class ShareRemoteDatasource;

// The shares of one item, and the changes made to them, one at a time. A change asked
// for while another is in flight sends nothing and is refused on mutationFailed with
// kBusyMessage. A successful change drops the item's cached permission and reloads the
// list; a failed one puts back the list as it was and is reported on mutationFailed.
// Changes never throw to their caller. Once closed, the holder publishes and reports
// nothing, whatever arrives afterwards.
class ItemSharesCubit : public StateHolder<ItemSharesState> {
    Q_OBJECT
public:
    static inline const QString kBusyMessage = QStringLiteral("Opération déjà en cours, veuillez patienter.");

    ItemSharesCubit(ShareRemoteDatasource& remote, PermissionCacheService& permissions, QObject* parent = nullptr);

    // Of overlapping loads, only the newest publishes.
    QCoro::Task<> load(QString driveId, QString itemId);

    // True when the share was created.
    QCoro::Task<bool> grant(QString driveId, QString itemId, SharePermission permission, QString principalId,
        SharePrincipalType principalType, QString recipientName, std::optional<QString> note, bool disableDownload);
    // None when nothing was sent (an empty list, a change in flight) or the call failed.
    QCoro::Task<std::optional<BatchShareResult>> grantBatch(QString driveId, QString itemId,
        SharePermission permission, QList<BatchShareRecipient> recipients, std::optional<QString> note,
        bool disableDownload = false);
    QCoro::Task<> updatePermission(QString driveId, QString itemId, QString shareId, SharePermission permission);
    QCoro::Task<> editShare(QString driveId, QString itemId, QString shareId, std::optional<QDateTime> expiresAt,
        std::optional<bool> disableDownload, std::optional<QString> note);
    QCoro::Task<> revoke(QString driveId, QString itemId, QString shareId);
    QCoro::Task<> denyAccess(QString driveId, QString itemId, QString principalId, SharePrincipalType principalType);

    bool isMutating() const { return m_mutating; }

Q_SIGNALS:
    // One per refused or failed change, while the holder is open.
    void mutationFailed(const korvane::Failure& failure);

private:
    // False (and the refusal reported) when a change is already in flight.
    bool beginChange();
    // Awaits the call of a change begun by beginChange, then ends it: true on success.
    QCoro::Task<bool> runChange(QCoro::Task<> call, QString driveId, QString itemId);
    // Ends the change begun by beginChange: true on success.
    QCoro::Task<bool> finishChange(QString driveId, QString itemId, std::exception_ptr error);

    ShareRemoteDatasource& m_remote;
    PermissionCacheService& m_permissions;
    bool m_mutating = false;
    ItemSharesState m_beforeChange;
    LifetimeGuard m_loads;
    // A change outlives a close (its flag, the cache), so it watches the object itself.
    LifetimeGuard m_object;
};

} // namespace korvane
