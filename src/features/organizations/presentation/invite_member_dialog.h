#pragma once

#include "features/organizations/domain/org_models.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace korvane {

struct InviteMemberRequest {
    QString email; // trimmed
    OrgRole role = OrgRole::member;
};

// "Inviter un membre": an address and a role other than owner. Validated on submit; the
// dialog stays open while the address is refused.
class InviteMemberDialog {
public:
    InviteMemberDialog() = delete;

    // The error shown under the field for a trimmed address, empty when it is usable.
    static QString emailError(const QString& trimmedEmail);
    // None when cancelled.
    static QCoro::Task<std::optional<InviteMemberRequest>> show(QWidget* context);
};

// "Invitation envoyée": the one-time link of a created invitation, shown once, copied
// with the clipboard's secret hint. Finishes at once for an invitation without token.
class InvitationLinkDialog {
public:
    InvitationLinkDialog() = delete;

    static QCoro::Task<> show(QWidget* context, OrgInvitation invitation, QString publicShareBase);
};

} // namespace korvane
