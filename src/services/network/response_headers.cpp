#include "services/network/response_headers.h"

#include <QNetworkReply>

namespace korvane::detail {

QHash<QString, QStringList> responseHeadersOf(const QNetworkReply& reply)
{
    QHash<QString, QStringList> headers;
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        QStringList& values = headers[QString::fromLatin1(name).toLower()];
        // Qt joins repeated headers with ", " (cookies with "\n"); set-cookie is split back.
        if (name.compare("set-cookie", Qt::CaseInsensitive) == 0) {
            for (const QByteArray& line : value.split('\n'))
                values.append(QString::fromLatin1(line));
        } else {
            values.append(QString::fromLatin1(value));
        }
    }
    return headers;
}

} // namespace korvane::detail
