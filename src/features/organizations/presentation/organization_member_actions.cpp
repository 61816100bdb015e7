/*
 * Carries a click on the page through to its request. The coroutines take a QPointer to the view,
 * await a dialog where there is one, then await the cubit in m_members or m_invitations. The view
 * can be destroyed during an await, so the pointer is tested before its fields are used again.
 * Nothing here redraws the table: organization_page.cpp renders it again when m_members signals a
 * new state.
 */
#include "features/organizations/presentation/organization_page.h"

// What a manager or member does to the organization from its page: roles, exclusions,
// leaving, invitations. Exclusion and leaving are confirmed first; each outcome is told
// by a snackbar. The controls keep the role the page opened with: the service judges
// every request, whatever happened on the page since.
#include "design_system/controls/app_dialog.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/show_error_snackbar.h"
#include "features/organizations/application/org_invitations_cubit.h"
#include "features/organizations/application/org_members_cubit.h"
#include "features/organizations/domain/org_role.h"
#include "features/organizations/presentation/invite_member_dialog.h"

#include <QPointer>
#include <QString>

#include <optional>
#include <utility>

namespace korvane {

void OrganizationView::feedback(const std::optional<Failure>& failure, const QString& success)
{
    if (failure)
        showErrorSnackbar(this, *failure);
    else
        AppSnackbar::info(this, success);
}

QCoro::Task<> OrganizationView::changeRole(OrgMember member, OrgRole role)
{
    // member is the copy taken when the row was built, so this compares with the role the row
    // showed. The role menu can list that role too, and picking it sends no request.
    if (member.role == role)
        co_return;
    QPointer<OrganizationView> self(this);
    QCoro::Task<std::optional<Failure>> changing = m_members->changeRole(member.userId, role);
    const std::optional<Failure> failure = co_await std::move(changing);
    if (!self)
        co_return;
    feedback(failure, labelOf(member) + QStringLiteral(" est désormais ") + orgRoleLabel(role).toLower() + u'.');
}

QCoro::Task<> OrganizationView::removeMember(OrgMember member)
{
    QPointer<OrganizationView> self(this);
    const QString label = labelOf(member);
    QCoro::Task<std::optional<bool>> asking = AppDialog::destructiveConfirm(this, QStringLiteral("Exclure ce membre ?"),
        QStringLiteral("« ") + label
            + QStringLiteral(" » perdra l'accès aux ressources de l'organisation. Il faudra une nouvelle invitation pour "
                             "le réintégrer."),
        QStringLiteral("Exclure"));
    const std::optional<bool> confirmed = co_await std::move(asking);
    // The answer has three values: none and false both differ from true, so only an explicit yes
    // goes on to the request.
    if (!self || confirmed != true)
        co_return;
    const std::optional<Failure> failure = co_await m_members->removeMember(member.userId);
    if (!self)
        co_return;
    feedback(failure, label + QStringLiteral(" a été exclu."));
}

QCoro::Task<> OrganizationView::leave()
{
    QPointer<OrganizationView> self(this);
    QCoro::Task<std::optional<bool>> asking = AppDialog::destructiveConfirm(this,
        QStringLiteral("Quitter l'organisation ?"),
        QStringLiteral("Vous perdrez immédiatement l'accès à tous les espaces, fichiers et partages de cette "
                       "organisation. Seul un administrateur pourra vous y réinviter."),
        QStringLiteral("Quitter"));
    const std::optional<bool> confirmed = co_await std::move(asking);
    if (!self || confirmed != true)
        co_return;
    QCoro::Task<std::optional<Failure>> leaving = m_members->leave();
    const std::optional<Failure> failure = co_await std::move(leaving);
    if (!self)
        co_return;
    feedback(failure, QStringLiteral("Vous avez quitté l'organisation."));
}

QCoro::Task<> OrganizationView::invite()
{
    QPointer<OrganizationView> self(this);
    const std::optional<InviteMemberRequest> request = co_await InviteMemberDialog::show(this);
    if (!self || !request)
        co_return;
    // Created by the first invitation and reused by later ones; the destructor therefore has to
    // allow for a null pointer.
    if (!m_invitations)
        m_invitations = std::make_unique<OrgInvitationsCubit>(m_repository, m_organizationId);
    const InviteOutcome outcome = co_await m_invitations->invite(request->email, request->role);
    if (!self)
        co_return;
    if (outcome.failure) {
        showErrorSnackbar(this, *outcome.failure);
        co_return;
    }
    // Precondition: an outcome without failure carries an invitation, since it is dereferenced
    // here unchecked. Without a token there is no link to show, so the snackbar ends the flow.
    if (!outcome.invitation->inviteToken) {
        AppSnackbar::info(this, QStringLiteral("Invitation envoyée à ") + request->email + u'.');
        co_return;
    }
    // A copy, because the address typed in the dialog fills in for one the returned invitation
    // leaves empty. Nothing uses the view after the last await, so no further test follows it.
    OrgInvitation shown = *outcome.invitation;
    if (shown.invitedEmail.isEmpty())
        shown.invitedEmail = request->email;
    co_await InvitationLinkDialog::show(this, shown, m_publicShareBase);
}

} // namespace korvane
