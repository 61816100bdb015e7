/*
 * Sends invitations and keeps a list of the created ones, newest first. invite() marks a loaded
 * list as mutating, awaits the repository, then publishes the merged list or clears the mark on
 * failure. The state has no error form, so a failure reaches the caller only through the returned
 * outcome.
 */
#include "features/organizations/application/org_invitations_cubit.h"

#include "features/organizations/application/org_failure.h"
#include "features/organizations/domain/organization_repository.h"

#include <exception>

namespace korvane {

OrgInvitationsCubit::OrgInvitationsCubit(OrganizationRepository& repository, QString organizationId, QObject* parent)
    : StateHolder<OrgInvitationsState>(OrgInvitationsLoading {}, parent)
    , m_repository(repository)
    , m_organizationId(std::move(organizationId))
{
}

QCoro::Task<InviteOutcome> OrgInvitationsCubit::invite(QString email, OrgRole role)
{
    const LifetimeGuard::Watch alive = watch();
    if (const auto* loaded = as<OrgInvitationsLoaded>())
        publish(OrgInvitationsLoaded { loaded->invitations, true });
    std::optional<OrgInvitation> created;
    std::exception_ptr error;
    try {
        const OrgInvitation invitation = co_await m_repository.invite(m_organizationId, email, role);
        created = invitation;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        const Failure failure = organizationFailureOf(error, "invitation en échec");
        if (alive)
            clearMutating();
        co_return InviteOutcome { std::nullopt, failure };
    }
    // The cubit may be gone after the await: the caller still gets the result, but no member is
    // touched.
    if (!alive)
        co_return InviteOutcome { created, std::nullopt };
    // Only the listed copy takes the typed address when the service sent none.
    OrgInvitation listed = *created;
    if (listed.invitedEmail.isEmpty())
        listed.invitedEmail = email;
    QList<OrgInvitation> invitations { listed };
    // The state is read again because it may have changed during the await. An earlier entry with
    // the same id gives way to the new one: [B, A] plus a new A becomes [A, B].
    if (const auto* loaded = as<OrgInvitationsLoaded>()) {
        for (const OrgInvitation& earlier : loaded->invitations) {
            if (earlier.id != listed.id)
                invitations.append(earlier);
        }
    }
    publish(OrgInvitationsLoaded { invitations, false });
    co_return InviteOutcome { created, std::nullopt };
}

void OrgInvitationsCubit::clearMutating()
{
    if (const auto* loaded = as<OrgInvitationsLoaded>())
        publish(OrgInvitationsLoaded { loaded->invitations, false });
}

} // namespace korvane

#include "moc_org_invitations_cubit.cpp"
