#pragma once

#include "features/files/application/item_permission_loaded.h"

#include <QCoroTask>
#include <QString>
#include <stdexcept>

namespace korvane {

class Clock;
class HttpClient;

// Asks the service which right the signed-in user effectively holds on one item. An
// error of the HTTP client arrives as its Failure; an answer that cannot be read
// throws InvalidPermissionAnswer, never a made-up right.
QCoro::Task<ItemPermissionLoaded> fetchResolvedPermission(
    HttpClient& client, const Clock& clock, QString driveId, QString itemId);

class InvalidPermissionAnswer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace korvane
