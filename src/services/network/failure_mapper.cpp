/*
 * Turns caught errors into the application's Failure types. failureFromException() rethrows the
 * pointer to learn the error's type; an HttpClientError goes on to mapDioExceptionToFailure(),
 * which switches on its kind. A response with an error status is read further by mapBadResponse(),
 * which takes message, code and correlation id from the JSON body and the headers. No state is
 * shared: the details of an HTTP error, with the error itself as cause, are built once and passed
 * along.
 */
#include "services/network/failure_mapper.h"

#include "services/network/safe_headers.h"
#include "services/network/transport_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace korvane {

namespace {

const QString timeoutMessage = QStringLiteral("Le serveur met trop de temps a repondre");

// The decoded body when it is a JSON object; anything else reads as no object.
std::optional<QJsonObject> bodyObject(const QByteArray& body)
{
    if (body.isEmpty())
        return std::nullopt;
    QJsonParseError parseError {};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Keeps an empty string as a value. Where an empty text must not hide a later candidate,
// nonEmptyTextOf() is used instead.
std::optional<QString> textOf(const QJsonValue& v)
{
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<QString> nonEmptyTextOf(const QJsonValue& v)
{
    auto text = textOf(v);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

// Only the first element counts: an empty array, or a first element that is no object, gives
// nothing even when later elements are objects.
std::optional<QJsonObject> firstErrorObject(const QJsonObject& body)
{
    const QJsonValue errors = body.value(u"errors");
    if (!errors.isArray())
        return std::nullopt;
    const QJsonArray list = errors.toArray();
    if (list.isEmpty() || !list.first().isObject())
        return std::nullopt;
    return list.first().toObject();
}

// Tries message, errors[0].clientMessage, errors[0].message and meta.message in that order. The
// first two are passed over when empty; the last two are taken even when empty. Example: an empty
// message beside errors[0].message "Bad id" gives "Bad id".
std::optional<QString> messageFromBody(const QJsonObject& body)
{
    if (auto message = nonEmptyTextOf(body.value(u"message")))
        return message;
    if (const auto first = firstErrorObject(body)) {
        if (auto clientMessage = nonEmptyTextOf(first->value(u"clientMessage")))
            return clientMessage;
        if (auto message = textOf(first->value(u"message")))
            return message;
    }
    const QJsonValue meta = body.value(u"meta");
    if (meta.isObject())
        return textOf(meta.toObject().value(u"message"));
    return std::nullopt;
}

// Tries code, error, meta.errorCode, then errors[0].code; meta comes before errors here, the
// reverse of messageFromBody(). A numeric code such as 42 is not a string and is passed over.
std::optional<QString> codeFromBody(const QJsonObject& body)
{
    if (auto code = nonEmptyTextOf(body.value(u"code")))
        return code;
    if (auto error = nonEmptyTextOf(body.value(u"error")))
        return error;
    const QJsonValue meta = body.value(u"meta");
    if (meta.isObject()) {
        if (auto errorCode = textOf(meta.toObject().value(u"errorCode")))
            return errorCode;
    }
    if (const auto first = firstErrorObject(body))
        return textOf(first->value(u"code"));
    return std::nullopt;
}

// Headers win over the body, and within each group the name listed first wins. A reply whose body
// is no JSON object can still give an id through its headers.
std::optional<QString> correlationIdOf(const HttpClientError& error, const std::optional<QJsonObject>& body)
{
    for (const char16_t* header : { u"x-request-id", u"x-correlation-id", u"x-trace-id" }) {
        if (auto value = SafeHeaders::firstValue(error.headers, header))
            return value;
    }
    if (!body)
        return std::nullopt;
    for (const char16_t* key : { u"traceId", u"requestId", u"correlationId" }) {
        if (auto value = nonEmptyTextOf(body->value(key)))
            return value;
    }
    return std::nullopt;
}

// Whole seconds only; an HTTP date or anything else gives no delay.
std::optional<qint64> retryAfterSecondsOf(const HttpClientError& error)
{
    const auto value = SafeHeaders::firstValue(error.headers, u"retry-after");
    if (!value)
        return std::nullopt;
    bool ok = false;
    // "120" gives 120 and "0" gives 0, while "-5" and "1.5" give no delay.
    const qint64 seconds = value->toLongLong(&ok, 10);
    if (!ok || seconds < 0)
        return std::nullopt;
    return seconds;
}

Failure mapBadResponse(const HttpClientError& error, FailureDetails details)
{
    const int status = error.status;
    const std::optional<QJsonObject> body = bodyObject(error.body);
    const std::optional<QString> bodyMessage = body ? messageFromBody(*body) : std::nullopt;
    const std::optional<QString> code = body ? codeFromBody(*body) : std::nullopt;
    details.correlationId = correlationIdOf(error, body);

    QString message;
    // Tests for presence, not for content, so an empty text from the body is kept as the message.
    // That is why the 429 case below checks for emptiness again.
    if (bodyMessage)
        message = *bodyMessage;
    else if (!error.message.isEmpty())
        message = error.message;
    else
        message = QStringLiteral("Erreur HTTP %1").arg(status);

    switch (status) {
    case 401:
        return AuthFailure(message, code, details);
    case 403:
        return ForbiddenFailure(message, code, details);
    case 404:
        return NotFoundFailure(message, details);
    case 409:
        return ConflictFailure(message, code, details);
    case 410:
        return GoneFailure(message, code, details);
    case 413:
        return PayloadTooLargeFailure(message, code, details);
    case 429:
        if (message.isEmpty())
            message = QStringLiteral("Trop de requetes. Reessayez plus tard.");
        return RateLimitFailure(message, retryAfterSecondsOf(error), details);
    case 451:
        return PolicyBlockedFailure(message, code, details);
    default:
        break;
    }
    // Client errors without a type of their own, such as 400 or 422, count as rejected input. What
    // is left, such as 503, becomes a ServerFailure that carries the status.
    if (status >= 400 && status <= 499)
        return ValidationFailure(message, code, details);
    return ServerFailure(message, status, details);
}

Failure mapOtherError(const HttpClientError& error, FailureDetails details)
{
    // The cause is tested before the message, so a broken connection gets this fixed text even
    // when the error has a message of its own.
    if (isTransportError(error.cause))
        return NetworkFailure(QStringLiteral("La connexion au serveur a ete interrompue"), details);
    QString message = error.message;
    if (message.isEmpty() && error.cause)
        message = error.cause->toString();
    if (message.isEmpty())
        message = QStringLiteral("Erreur inattendue");
    return UnknownFailure(message, details);
}

} // namespace

Failure mapDioExceptionToFailure(const HttpClientError& error)
{
    FailureDetails details;
    // A copy of the whole error, shared by pointer, so the Failure can outlive the exception it
    // was made from.
    details.cause = std::make_shared<const HttpClientError>(error);
    switch (error.kind) {
    case HttpErrorKind::ConnectionTimeout:
    case HttpErrorKind::SendTimeout:
    case HttpErrorKind::ReceiveTimeout:
        return NetworkFailure(error.belowMinimumRate ? error.message : timeoutMessage, details);
    case HttpErrorKind::BadCertificate:
        return ServerFailure(QStringLiteral("Certificat TLS invalide"), std::nullopt, details);
    case HttpErrorKind::BadResponse:
        return mapBadResponse(error, details);
    case HttpErrorKind::Cancelled:
        return UnknownFailure(QStringLiteral("Requete annulee"), details);
    case HttpErrorKind::ConnectionError:
        return NetworkFailure(QStringLiteral("Pas de connexion au serveur"), details);
    case HttpErrorKind::Unknown:
        break;
    }
    // Reached by the Unknown kind, whose cause or message decides the rest.
    return mapOtherError(error, details);
}

Failure failureFromException(std::exception_ptr error)
{
    if (!error)
        return UnknownFailure(QStringLiteral("Erreur inattendue"));
    try {
        // Rethrowing lets the handlers below find the type behind the pointer. Their order
        // matters: the two known types stand before std::exception, which would otherwise catch
        // any of them derived from it.
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure;
    } catch (const HttpClientError& httpError) {
        return mapDioExceptionToFailure(httpError);
    } catch (const std::exception& other) {
        QString text = QString::fromUtf8(other.what());
        if (text.isEmpty())
            text = QStringLiteral("Erreur inattendue");
        return UnknownFailure(text);
    } catch (...) {
        return UnknownFailure(QStringLiteral("Erreur inattendue"));
    }
}

void rethrowAsFailure(std::exception_ptr error)
{
    // A plain throw of the returned value would throw the base type Failure, and handlers for a
    // subclass such as NetworkFailure would miss it.
    failureFromException(error).raise();
}

} // namespace korvane
