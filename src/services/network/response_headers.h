#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QNetworkReply;

namespace korvane::detail {

// The headers of a reply, names in lower case, values in arrival order (repeated
// set-cookie lines split back apart).
QHash<QString, QStringList> responseHeadersOf(const QNetworkReply& reply);

} // namespace korvane::detail
