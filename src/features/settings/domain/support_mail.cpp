/*
 * Joins already encoded parts into one mailto: address and parses the result strictly; without a
 * body the &body= field is left out entirely.
 */
#include "features/settings/domain/support_mail.h"

#include <QByteArray>

namespace korvane {

QUrl supportMailto(const QString& address, const QString& subject, const std::optional<QString>& body)
{
    QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(address, "@");
    encoded += "?subject=" + QUrl::toPercentEncoding(subject);
    if (body)
        encoded += "&body=" + QUrl::toPercentEncoding(*body);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

} // namespace korvane
