#pragma once

#include "services/network/http_request.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <optional>

namespace korvane {

struct HttpResponse {
    int status = 0;
    QHash<QString, QStringList> headers; // names in lower case, values in arrival order
    QByteArray body;                      // empty when a stream went to a sink
    QJsonValue data;                      // the decoded body (Json); undefined when not JSON
    HttpRequest request;                  // as it was sent

    // First value of a header, trimmed; none when absent or blank. Any case.
    std::optional<QString> header(QStringView name) const;
    QJsonObject object() const { return data.toObject(); }
    QJsonArray array() const { return data.toArray(); }
};

} // namespace korvane
