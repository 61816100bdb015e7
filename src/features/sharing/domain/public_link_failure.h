#pragma once

#include <QString>
#include <exception>

namespace korvane {

// The French text shown for an error of a public-link operation. Identifiers shaped like
// UUIDs become "cet element", so no raw id from a server message reaches the user.
QString publicLinkFailureMessage(std::exception_ptr error);
// Whether the error says that the item already has a link.
bool isPublicLinkAlreadyExists(std::exception_ptr error);

} // namespace korvane
