#pragma once

#include "core/common/lifetime_guard.h"
#include "features/sharing/application/recipient_search_state.h"
#include "features/sharing/domain/recipient.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

namespace korvane {

class PermissionCacheService;
class ShareRemoteDatasource;

// Only users can own an item: other kinds of suggestion are left out, and a search that
// finds none but them reads as empty.
RecipientSearchState ownershipCandidates(const RecipientSearchState& state);

// Making another user the owner of one item: one person picked among the suggestions,
// an explicit acknowledgement, one request at a time. A failure keeps the person and
// the acknowledgement so the owner can try again.
class OwnershipTransfer : public QObject {
    Q_OBJECT
public:
    OwnershipTransfer(ShareRemoteDatasource& remote, PermissionCacheService& permissions, QString driveId,
        QString itemId, QObject* parent = nullptr);

    // Only a user is taken; dropping the error text with it.
    void select(const Recipient& recipient);
    void dropSelection();
    void setAcknowledged(bool acknowledged);

    const std::optional<Recipient>& selected() const { return m_selected; }
    bool acknowledged() const { return m_acknowledged; }
    bool submitting() const { return m_submitting; }
    const std::optional<Failure>& failure() const { return m_failure; }
    bool canSubmit() const { return !m_submitting && m_acknowledged && m_selected.has_value(); }

    // True when the service made the selected user the owner. Does nothing and answers
    // false unless canSubmit().
    QCoro::Task<bool> submit();

Q_SIGNALS:
    void changed();

private:
    ShareRemoteDatasource& m_remote;
    PermissionCacheService& m_permissions;
    QString m_driveId;
    QString m_itemId;
    std::optional<Recipient> m_selected;
    bool m_acknowledged = false;
    bool m_submitting = false;
    std::optional<Failure> m_failure;
    LifetimeGuard m_lifetime;
};

} // namespace korvane
