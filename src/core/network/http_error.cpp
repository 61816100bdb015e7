#include "core/network/http_error.h"

namespace korvane {

QString HttpClientError::describe() const
{
    // Method and path only: a query or a link token in the path must not reach a log.
    QString text = QStringLiteral("HttpClientError(%1 %2").arg(QString::fromLatin1(method), url.path());
    if (status != 0)
        text += QStringLiteral(", status %1").arg(status);
    text += QLatin1Char(')');
    if (!message.isEmpty())
        text += QStringLiteral(": ") + message;
    return text;
}

const char* HttpClientError::what() const noexcept
{
    m_what = describe().toStdString();
    return m_what.c_str();
}

} // namespace korvane
