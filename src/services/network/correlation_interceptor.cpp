/*
 * Writes at most one warning for a failed request and passes the error on as it came. onError
 * hands the error and its request to logFailure, which picks the line's form from the status and
 * the response headers; kindName and attached supply the text. No state is kept between calls, so
 * each failure is judged alone.
 */
#include "services/network/correlation_interceptor.h"

#include "services/network/api_base_url.h"
#include "services/network/log_redaction.h"
#include "services/network/network_log.h"
#include "services/network/safe_headers.h"

namespace korvane {

namespace {
// A safe description of the error for the log: kind, status and the client's message.
QString attached(const HttpClientError& error)
{
    // A BadResponse with status 503 and message "busy" gives "[badResponse 503: busy]"; with
    // status 0 and no message only the kind stays in the brackets.
    QString text = QStringLiteral("[%1").arg(CorrelationInterceptor::kindName(error.kind));
    if (error.status != 0)
        text += QStringLiteral(" %1").arg(error.status);
    if (!error.message.isEmpty())
        text += QStringLiteral(": ") + error.message;
    return text + QLatin1Char(']');
}

void logFailure(const HttpClientError& error, const HttpRequest& request)
{
    // Redaction comes last, so it also covers the fallback to the URL's own path.
    const QString path = redactPathForLog(
        apiRelativePath(request.url, request.baseUrl).value_or(request.url.path(QUrl::FullyEncoded)));
    // Tested before the request id, so these cuts stay silent even when the response carries one.
    if (error.status == 504
        && (path.endsWith(QLatin1String("/sync/stream")) || path.endsWith(QLatin1String("/delta/wait")))) {
        return; // the expected cut of a long-lived connection
    }
    if (const auto requestId = SafeHeaders::firstValue(error.headers, u"x-request-id")) {
        qCWarning(lcNetwork).noquote() << "Erreur HTTP correlationId=" + *requestId + " path=" + path << attached(error);
        return;
    }
    // Status 0 stands for no response; an error with a status but no request id ends here without
    // a line.
    if (error.status == 0) {
        const QString causeType = error.cause ? error.cause->typeName : QStringLiteral("null");
        const QString cause = error.cause ? error.cause->toString() : QStringLiteral("null");
        qCWarning(lcNetwork).noquote() << "Echec reseau sans reponse type=" + CorrelationInterceptor::kindName(error.kind)
                + " " + QString::fromLatin1(request.method) + " " + path + " cause=" + causeType + " : " + cause
                                       << attached(error);
    }
}
} // namespace

QString CorrelationInterceptor::kindName(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::ConnectionTimeout:
        return QStringLiteral("connectionTimeout");
    case HttpErrorKind::SendTimeout:
        return QStringLiteral("sendTimeout");
    case HttpErrorKind::ReceiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpErrorKind::BadCertificate:
        return QStringLiteral("badCertificate");
    case HttpErrorKind::BadResponse:
        return QStringLiteral("badResponse");
    case HttpErrorKind::Cancelled:
        return QStringLiteral("cancel");
    case HttpErrorKind::ConnectionError:
        return QStringLiteral("connectionError");
    // Shares the return below with values outside the enumeration.
    case HttpErrorKind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QCoro::Task<ErrorOutcome> CorrelationInterceptor::onError(HttpClientError error, HttpRequest request)
{
    // A std::exception thrown while logging must not replace the request's own error.
    try {
        logFailure(error, request);
    } catch (const std::exception& e) {
        qCWarning(lcNetwork).noquote() << "Journalisation de correlation impossible : " + QString::fromUtf8(e.what());
    }
    co_return error;
}

} // namespace korvane
