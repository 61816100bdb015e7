#include "services/network/http_error.h"

#include "services/network/log_redaction.h"

namespace korvane {

QString HttpClientError::describe() const
{
    // This text can reach a log: no query, and no link or invitation token from the path.
    QString text = QStringLiteral("HttpClientError(%1 %2").arg(QString::fromLatin1(method), redactPathForLog(url.path()));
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
