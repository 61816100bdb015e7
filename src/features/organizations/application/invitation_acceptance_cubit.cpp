/*
 * Takes an invitation from its token to a preview and then to membership, publishing each step as
 * a state. load() fetches the preview, and accept() goes on only from the ready state that load()
 * publishes, then reads the user's role to confirm the membership. Both take a watch before
 * awaiting and publish a result only if the cubit is still alive. Failed requests become states
 * instead of reaching the caller.
 */
#include "features/organizations/application/invitation_acceptance_cubit.h"

#include "features/organizations/application/org_failure.h"
#include "features/organizations/application/organizations_log.h"
#include "features/organizations/domain/organization_repository.h"

#include <exception>

namespace korvane {

namespace {

// Nothing that could name another path than the invitation's own is ever sent.
bool isUsableInvitationToken(const QString& token)
{
    const QString trimmed = token.trimmed();
    return !trimmed.isEmpty() && trimmed != u"." && trimmed != u"..";
}

} // namespace

QString InvitationAcceptanceCubit::incompleteLinkMessage()
{
    return QStringLiteral("Lien d'invitation incomplet : aucun jeton fourni.");
}

InvitationAcceptanceCubit::InvitationAcceptanceCubit(OrganizationRepository& repository, QString token, QObject* parent)
    : StateHolder<InvitationAcceptanceState>(InvitationLoading {}, parent)
    , m_repository(repository)
    , m_token(std::move(token))
{
}

QCoro::Task<> InvitationAcceptanceCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    publish(InvitationLoading {});
    if (!isUsableInvitationToken(m_token)) {
        publish(InvitationFailed { ValidationFailure(incompleteLinkMessage()), std::nullopt });
        co_return;
    }
    // Success and failure both end in this local, so a single liveness test after the await covers
    // the two.
    InvitationAcceptanceState next;
    try {
        const InvitationPreview preview = co_await m_repository.previewInvitation(m_token);
        next = InvitationReady { preview, false };
    } catch (...) {
        next = InvitationFailed { organizationFailureOf(std::current_exception(), "previewInvitation a échoué"),
            std::nullopt };
    }
    if (alive)
        publish(next);
}

QCoro::Task<> InvitationAcceptanceCubit::accept()
{
    const auto* ready = as<InvitationReady>();
    // The accepting flag makes a second call return while the first request is running. After a
    // failure the state is no longer ready, so load() has to succeed again before another attempt.
    if (!ready || ready->accepting || !isUsableInvitationToken(m_token))
        co_return;
    // Copied before the next publish, which replaces the state that ready was taken from; the copy
    // also serves the failure and accepted states.
    const InvitationPreview preview = ready->preview;
    const LifetimeGuard::Watch alive = watch();
    publish(InvitationReady { preview, true });
    std::optional<OrgInvitation> accepted;
    try {
        const OrgInvitation invitation = co_await m_repository.acceptInvitation(m_token);
        accepted = invitation;
    } catch (...) {
        const Failure failure = organizationFailureOf(std::current_exception(), "acceptInvitation a échoué");
        if (alive)
            publish(InvitationFailed { failure, preview });
        co_return;
    }
    // Tested before the confirmation as well as after it, because membershipConfirmed() uses the
    // repository held by this object.
    if (!alive)
        co_return;
    // The acceptance has already succeeded here, so a missing confirmation only sets the flag to
    // false and the accepted state is still published.
    const bool confirmed = co_await membershipConfirmed(accepted->organizationId);
    if (!alive)
        co_return;
    const QString name = preview.orgName.isEmpty() ? QStringLiteral("votre organisation") : preview.orgName;
    publish(InvitationAccepted { name, accepted->role, confirmed });
}

QCoro::Task<bool> InvitationAcceptanceCubit::membershipConfirmed(std::optional<QString> organizationId)
{
    // Without an organization id there is no role to ask for, so the membership counts as
    // unconfirmed.
    if (!organizationId)
        co_return false;
    try {
        const std::optional<OrgRole> role = co_await m_repository.myRole(*organizationId);
        co_return role.has_value();
    } catch (const std::exception& error) {
        // Logged and answered with false rather than rethrown, so a failed role read does not turn
        // an accepted invitation into a failure.
        qCWarning(lcOrganizations) << "confirmation d'adhésion indisponible" << error.what();
    }
    co_return false;
}

} // namespace korvane

#include "moc_invitation_acceptance_cubit.cpp"
