#pragma once

#include <QString>

namespace korvane {

// The link an administrator hands to an invitee: the public-share base without one
// trailing "/", "/invitations/" and the token escaped as one component.
class InvitationUrl {
public:
    static QString forToken(const QString& publicShareBase, const QString& token);
};

} // namespace korvane
