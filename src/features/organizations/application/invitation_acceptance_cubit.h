#pragma once

#include "core/common/state_holder.h"
#include "features/organizations/domain/org_models.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <QString>
#include <optional>
#include <variant>

namespace korvane {

class OrganizationRepository;

struct InvitationLoading {
    bool operator==(const InvitationLoading&) const = default;
};
struct InvitationReady {
    InvitationPreview preview;
    bool accepting = false;
    bool operator==(const InvitationReady&) const = default;
};
struct InvitationFailed {
    Failure failure;
    // Kept when the acceptance failed after a successful preview.
    std::optional<InvitationPreview> preview;
    bool operator==(const InvitationFailed&) const = default;
};
struct InvitationAccepted {
    QString organizationName;
    OrgRole role = OrgRole::member;
    bool membershipConfirmed = false;
    bool operator==(const InvitationAccepted&) const = default;
};
using InvitationAcceptanceState = std::variant<InvitationLoading, InvitationReady, InvitationFailed, InvitationAccepted>;

// Previews and accepts one invitation link. The token is a one-time credential: it
// goes only into the request path, as one encoded segment, and never into a log line.
class InvitationAcceptanceCubit : public StateHolder<InvitationAcceptanceState> {
    Q_OBJECT
public:
    static QString incompleteLinkMessage();

    InvitationAcceptanceCubit(OrganizationRepository& repository, QString token, QObject* parent = nullptr);

    const QString& token() const { return m_token; }

    QCoro::Task<> load();
    QCoro::Task<> accept();

private:
    QCoro::Task<bool> membershipConfirmed(std::optional<QString> organizationId);

    OrganizationRepository& m_repository;
    QString m_token;
};

} // namespace korvane
