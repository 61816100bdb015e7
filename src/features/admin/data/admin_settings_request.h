#pragma once

#include "services/network/http_response.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>

namespace korvane {

class HttpClient;

// The two settings documents of the administration console share their wire rules:
// the payload is "data" when that is an object, else the body (an empty body counts as
// an empty object); an error of the HTTP client becomes its Failure.
namespace admin_settings {

QCoro::Task<QJsonObject> getPayload(HttpClient& client, QString path);
// PUT with a JSON body whose key order is kept as given.
QCoro::Task<QJsonObject> putPayload(HttpClient& client, QString path, QByteArray jsonBody);

} // namespace admin_settings

} // namespace korvane
