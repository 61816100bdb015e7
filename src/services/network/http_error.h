#pragma once

#include "shared_models/failure.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace korvane {

// How the HTTP client classifies each of its errors.
enum class HttpErrorKind {
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,   // the pin check refused the server
    BadResponse,      // an error status
    Cancelled,
    ConnectionError,  // could not connect at all
    Unknown,          // anything else; the underlying cause decides
};

// The underlying error of the platform's networking, named by its type. The type names
// the transport-error test recognises are the constants below.
struct TransportCause {
    QString typeName;
    QString text;
    // "<typeName>: <text>", the text form the transport-error test also reads.
    QString toString() const { return text.isEmpty() ? typeName : typeName + QStringLiteral(": ") + text; }
};

namespace transport_types {
inline const QString socket = QStringLiteral("SocketException");
inline const QString httpProtocol = QStringLiteral("HttpException");
inline const QString tls = QStringLiteral("TlsException");
inline const QString tlsHandshake = QStringLiteral("HandshakeException");
inline const QString certificate = QStringLiteral("CertificateException");
inline const QString clientConnection = QStringLiteral("HttpClientConnectionError");
} // namespace transport_types

// One error of the HTTP client: what was asked, what came back and why it failed.
// Thrown by the client only inside the network layer; remote data sources turn it into
// a Failure with mapDioExceptionToFailure, and the Failure keeps it as its cause.
class HttpClientError : public FailureCause, public std::exception {
public:
    HttpErrorKind kind = HttpErrorKind::Unknown;
    QByteArray method;
    QUrl url;
    int status = 0; // 0 when there is no response
    // Response headers, names in lower case, values in arrival order.
    QHash<QString, QStringList> headers;
    QByteArray body;
    std::optional<TransportCause> cause;
    // The client's own message; may be empty.
    QString message;
    // A time-out kind that the client gave because the transfer moved too few bytes for
    // too long, not because it stood still: the message then says so.
    bool belowMinimumRate = false;
    // The client stopped reading a body past the caller's size cap.
    bool responseTooLarge = false;

    QString describe() const override;
    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

} // namespace korvane
