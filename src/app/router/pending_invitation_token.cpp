/*
 * Holds at most one invitation token between the visit that stores it and the redirect that takes
 * it.
 */
#include "app/router/pending_invitation_token.h"

#include <utility>

namespace korvane {

PendingInvitationToken& PendingInvitationToken::processWide()
{
    static PendingInvitationToken token;
    return token;
}

void PendingInvitationToken::set(const QString& token)
{
    // An empty token also drops an earlier one, so take() never yields an empty string.
    if (token.isEmpty())
        m_token.reset();
    else
        m_token = token;
}

std::optional<QString> PendingInvitationToken::take()
{
    // The exchange leaves the member disengaged; merely moving out of the optional would leave it
    // engaged with a moved-from string.
    return std::exchange(m_token, std::nullopt);
}

void PendingInvitationToken::clear()
{
    m_token.reset();
}

} // namespace korvane
