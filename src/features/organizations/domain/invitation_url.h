#pragma once

#include <QString>
#include <optional>

namespace korvane {

// The link an administrator hands to an invitee: the public-share base without one
// trailing "/", "/invitations/" and the token escaped as one component.
class InvitationUrl {
public:
    static QString forToken(const QString& publicShareBase, const QString& token);
    // The token of what an invitee pastes: such a link (any host, the segment after
    // "invitations"), or the bare token. None for an empty text, another kind of link, or
    // a token with characters no link of ours carries (spaces, slashes, "." or "..").
    static std::optional<QString> tokenFrom(const QString& typed);
};

} // namespace korvane
