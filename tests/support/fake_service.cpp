/*
 * Runs a small scripted HTTP/1.x server on the loopback address, with or without TLS, driven by
 * the Qt event loop. Each accepted socket gets a connection object that buffers incoming bytes,
 * parses one request at a time and asks the service for an answer. The service looks through its
 * routes, newest first, logs the request and returns a response value. Flags in that value tell
 * the connection how to send it: delayed, in pieces, held, cut short, from a file or as an event
 * stream. The service owns the connections, and a connection leaves the service's list when its
 * socket disconnects.
 */
#include "support/fake_service.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <algorithm>
#include <optional>
#include <string>

namespace korvane::test {

namespace {

// ---- TLS material, made once per process -------------------------------------------------

struct TlsMaterial {
    QSslCertificate certificate;
    QSslKey key;
    // The public key alone in its DER form, kept so that publicKeySha256Base64() can hash it
    // without the rest of the certificate.
    QByteArray publicKeyDer;
};

// The pointer from BIO_get_mem_data refers to memory owned by the BIO, so the bytes are copied and
// outlive BIO_free().
QByteArray bioBytes(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

bool addExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject because it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    // X509_add_ext stores a copy, so the extension is freed here whether or not adding it worked.
    // Position -1 appends it at the end.
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// Builds a self-signed P-256 certificate with OpenSSL and hands it to Qt as PEM text. Any failure
// up to that point clears ok, skips the conversion and ends in qFatal, so a caller gets a usable
// certificate and key or the process stops.
TlsMaterial makeTlsMaterial()
{
    TlsMaterial material;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    BIO* certBio = BIO_new(BIO_s_mem());
    BIO* keyBio = BIO_new(BIO_s_mem());
    // The four allocations are checked together. OpenSSL's free functions accept null, so the one
    // cleanup block below serves a partial failure too.
    bool ok = key && cert && certBio && keyBio;
    const std::string subjectAltNames = std::string("IP:127.0.0.1,DNS:localhost,DNS:") + FakeService::kProxiedHostName;
    if (ok) {
        X509_set_version(cert, X509_VERSION_3);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // The validity starts one hour in the past, so a clock that is slightly behind doesn't
        // find the certificate not yet valid. It ends 7 * 24 * 3600 = 604800 seconds after
        // creation.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject carry the same name, as a self-signed certificate needs for chain
        // building to stop at it.
        X509_set_issuer_name(cert, name);
        // The && chain fixes the order: the signature covers the extensions, so they must all be
        // added before X509_sign, and the PEM text must be written after it. CA:TRUE with
        // keyCertSign lets a client install this certificate as its own authority, and the
        // alternative names are what host name checks compare against.
        ok = addExtension(cert, NID_basic_constraints, "critical,CA:TRUE")
            && addExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign")
            && addExtension(cert, NID_ext_key_usage, "serverAuth")
            && addExtension(cert, NID_subject_alt_name, subjectAltNames.c_str())
            && X509_sign(cert, key, EVP_sha256()) > 0 && PEM_write_bio_X509(certBio, cert) == 1
            && PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    }
    if (ok) {
        material.certificate = QSslCertificate(bioBytes(certBio), QSsl::Pem);
        material.key = QSslKey(bioBytes(keyBio), QSsl::Ec, QSsl::Pem);
        // A null pointer makes i2d_PUBKEY allocate the buffer itself, which is why it is released
        // with OPENSSL_free.
        unsigned char* der = nullptr;
        const int length = i2d_PUBKEY(key, &der);
        if (length > 0)
            material.publicKeyDer = QByteArray(reinterpret_cast<const char*>(der), length);
        OPENSSL_free(der);
    }
    BIO_free(keyBio);
    BIO_free(certBio);
    X509_free(cert);
    EVP_PKEY_free(key);
    // This catches an OpenSSL failure above, which leaves both members null, as well as PEM text
    // that Qt could not read.
    if (material.certificate.isNull() || material.key.isNull())
        qFatal("FakeService: could not make the test certificate");
    return material;
}

const TlsMaterial& tlsMaterial()
{
    // The static is built on the first call and shared by each service in the process, so the
    // hashes the static functions return fit whichever server a test talks to.
    static const TlsMaterial material = makeTlsMaterial();
    return material;
}

// ---- HTTP helpers -------------------------------------------------------------------------

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 412:
        return "Precondition Failed";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 423:
        return "Locked";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        // Clients go by the number, so a code without an entry gets a neutral phrase.
        return "Status";
    }
}

// Drops the leading slash and splits the still encoded path, so an escaped slash (%2F) stays
// inside its segment. "/a/b" gives "a" and "b", "/a/" gives "a" and an empty part, and "/" gives
// one empty part.
QList<QByteArray> splitPath(const QByteArray& rawPath)
{
    return rawPath.mid(1).split('/');
}

QString decoded(const QByteArray& raw)
{
    return QUrl::fromPercentEncoding(raw);
}

bool hasHeader(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name)
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The size is written in hexadecimal: 26 bytes are announced as "1a". The bytes must not be empty,
// because a chunk of size 0 is the marker that ends the body.
QByteArray chunkFrame(const QByteArray& bytes)
{
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

// Incomplete leaves the input buffer as it is, to be parsed again when more bytes arrive. Bad
// makes the connection answer 400 and close.
enum class ParseResult { Incomplete, Complete, Bad };

// Limits how much may pile up before the blank line that ends the headers has been seen. Bodies
// are not measured against it.
constexpr qsizetype kMaxHeadSize = 64 * 1024;

} // namespace

// ---- RecordedRequest / FakeResponse --------------------------------------------------------

QJsonValue RecordedRequest::json() const
{
    // Unreadable or empty bodies give a null value instead of an error, and so does a bare scalar
    // at the top level.
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue();
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue();
}

QJsonObject RecordedRequest::jsonObject() const
{
    // toObject() turns anything that is not an object into an empty one, so callers can look up
    // keys without a check first.
    return json().toObject();
}

FakeResponse FakeResponse::withStatus(int status)
{
    FakeResponse response;
    response.status = status;
    return response;
}

// QJsonDocument takes an object or an array at its top level, hence the detour for scalars: 5
// becomes "[5]", mid(1) leaves "5]" and chopped(1) leaves "5".
FakeResponse FakeResponse::json(int status, const QJsonValue& body)
{
    QByteArray bytes;
    if (body.isObject())
        bytes = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        bytes = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else // scalars: wrap and cut the brackets off
        bytes = QJsonDocument(QJsonArray { body }).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return raw(status, bytes, "application/json");
}

FakeResponse FakeResponse::data(const QJsonValue& payload, int status)
{
    return json(status, QJsonObject { { QStringLiteral("data"), payload } });
}

FakeResponse FakeResponse::page(const QJsonArray& items, int page, int size, qint64 totalElements)
{
    // Rounds up: 41 elements at size 20 give (41 + 19) / 20 = 3 pages, 40 give 2 and 0 give 0. A
    // size of 0 or less yields 0 pages instead of a division by zero.
    const qint64 totalPages = size > 0 ? (totalElements + size - 1) / size : 0;
    const QJsonObject pagination { { QStringLiteral("page"), page }, { QStringLiteral("size"), size },
        { QStringLiteral("totalElements"), totalElements }, { QStringLiteral("totalPages"), totalPages } };
    return json(200, QJsonObject { { QStringLiteral("data"), items }, { QStringLiteral("pagination"), pagination } });
}

FakeResponse FakeResponse::error(int status, const QString& message, const QString& code)
{
    QJsonObject body { { QStringLiteral("message"), message } };
    if (!code.isEmpty())
        body.insert(QStringLiteral("code"), code);
    return json(status, body);
}

FakeResponse FakeResponse::raw(int status, const QByteArray& body, const QByteArray& contentType)
{
    FakeResponse response;
    response.status = status;
    response.body = body;
    // An empty content type leaves the header out altogether.
    if (!contentType.isEmpty())
        response.headers.append({ "Content-Type", contentType });
    return response;
}

FakeResponse FakeResponse::text(int status, const QString& body)
{
    return raw(status, body.toUtf8(), "text/plain; charset=utf-8");
}

FakeResponse FakeResponse::noContent()
{
    return withStatus(204);
}

// begin() adds the stream headers for this flag and then leaves the response open. Events follow
// through sendEvent() or sendRaw(), and closeEventStream() ends it.
FakeResponse FakeResponse::eventStream()
{
    FakeResponse response;
    response.isEventStream = true;
    return response;
}

// The request is still read, matched and logged. The connection then closes without sending a byte
// of a response.
FakeResponse FakeResponse::dropConnection()
{
    FakeResponse response;
    response.dropWithoutAnswer = true;
    return response;
}

FakeResponse FakeResponse::fileSlice(int status, const QString& path, qint64 offset, qint64 length)
{
    FakeResponse response;
    response.status = status;
    response.bodyFilePath = path;
    response.bodyFileOffset = offset;
    response.bodyFileLength = length;
    // The length is stated here because body stays empty for a file response, and begin() would
    // otherwise announce a Content-Length of 0.
    response.headers.append({ "Content-Length", QByteArray::number(length) });
    return response;
}

// Like the other modifiers below, this returns a changed copy, so calls can be chained and a
// shared response stays as it was. It removes each header of that name in any letter case first,
// whereas addHeader() keeps them and can produce duplicates.
FakeResponse FakeResponse::withHeader(const QByteArray& name, const QByteArray& value) const
{
    FakeResponse copy = *this;
    copy.headers.removeIf([&name](const QPair<QByteArray, QByteArray>& header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    });
    copy.headers.append({ name, value });
    return copy;
}

FakeResponse FakeResponse::addHeader(const QByteArray& name, const QByteArray& value) const
{
    FakeResponse copy = *this;
    copy.headers.append({ name, value });
    return copy;
}

FakeResponse FakeResponse::withDelay(int ms) const
{
    FakeResponse copy = *this;
    copy.delayMs = ms;
    return copy;
}

// Sets how the body is paced, not how it is encoded: it leaves in writes of size bytes with a
// timer between them. chunked() adds the transfer encoding on top.
FakeResponse FakeResponse::withChunks(int size, int intervalMs) const
{
    FakeResponse copy = *this;
    copy.pieceSize = size;
    copy.pieceIntervalMs = intervalMs;
    return copy;
}

FakeResponse FakeResponse::chunked(int size, int intervalMs) const
{
    FakeResponse copy = withChunks(size, intervalMs);
    copy.useChunkedEncoding = true;
    return copy;
}

// The head still announces the full body, so closing after bodyBytes leaves the client with less
// than it was promised. With 0 the head is sent alone.
FakeResponse FakeResponse::resetAfter(qint64 bodyBytes) const
{
    FakeResponse copy = *this;
    copy.resetAfterBytes = bodyBytes;
    return copy;
}

// Sending stops after exactly bodyBytes until releaseHeld() is called, and 0 stops right after the
// head. For a body that isn't empty the mark must be below its size, since the response finishes
// as soon as the last byte is out.
FakeResponse FakeResponse::holdAfter(qint64 bodyBytes) const
{
    FakeResponse copy = *this;
    copy.holdAfterBytes = bodyBytes;
    return copy;
}

FakeResponse FakeResponse::closingConnection() const
{
    FakeResponse copy = *this;
    copy.closeConnection = true;
    return copy;
}

// The three settings belong together: with no length announced the close has to mark the end, and
// HTTP/1.0, which begin() uses here, has no chunked encoding.
FakeResponse FakeResponse::endingAtClose() const
{
    FakeResponse copy = *this;
    copy.bodyEndsAtClose = true;
    copy.closeConnection = true;
    copy.useChunkedEncoding = false;
    return copy;
}

// ---- Routes -------------------------------------------------------------------------------

struct FakeService::Route {
    // Stored in upper case, with "*" standing for any method.
    QByteArray method;
    QList<QByteArray> segments;
    // True when the pattern ended in "*". That star is then no longer in segments.
    bool tail = false;
    Handler handler;
    QList<FakeResponse> sequence;
    // Index of the next scripted response. It stops at the length of the sequence.
    qsizetype next = 0;

    static std::shared_ptr<Route> make(const QByteArray& method, const QString& pattern)
    {
        auto route = std::make_shared<Route>();
        route->method = method.toUpper();
        route->segments = splitPath(pattern.toUtf8());
        if (!route->segments.isEmpty() && route->segments.last() == "*") {
            route->tail = true;
            route->segments.removeLast();
        }
        return route;
    }

    // Parameters are written just on a match, so routes that were tried and refused leave no
    // captures behind in the request.
    bool matches(const QByteArray& requestMethod, const QByteArray& rawPath, QHash<QString, QString>* params) const
    {
        if (method != "*" && method != requestMethod)
            return false;
        const QList<QByteArray> parts = splitPath(rawPath);
        if (tail ? parts.size() < segments.size() : parts.size() != segments.size())
            return false;
        QHash<QString, QString> captured;
        for (qsizetype i = 0; i < segments.size(); ++i) {
            const QByteArray& expected = segments.at(i);
            // A segment of the form ":name" captures whatever stands there, while a lone ":" is
            // compared as plain text. Literal segments are compared with the decoded request part,
            // so patterns are written unescaped.
            if (expected.startsWith(':') && expected.size() > 1)
                captured.insert(QString::fromUtf8(expected.mid(1)), decoded(parts.at(i)));
            else if (decoded(parts.at(i)) != QString::fromUtf8(expected))
                return false;
        }
        if (tail)
            captured.insert(QStringLiteral("*"), decoded(parts.mid(segments.size()).join('/')));
        if (params)
            *params = captured;
        return true;
    }

    FakeResponse respond(const RecordedRequest& request)
    {
        if (handler)
            return handler(request);
        // The last response repeats once the others are used up: with A and B the calls give A, B,
        // B and so on. The sequence must not be empty here, which onSequence() asserts.
        const FakeResponse response = sequence.at(std::min(next, sequence.size() - 1));
        if (next < sequence.size())
            ++next;
        return response;
    }
};

// ---- Connection ---------------------------------------------------------------------------

class FakeService::Connection : public QObject {
public:
    Connection(FakeService* service, QTcpSocket* socket, int id)
        : QObject(service)
        , m_service(service)
        , m_socket(socket)
        , m_id(id)
    {
        // Takes the socket over from the server, so that deleting the connection deletes its
        // socket too.
        m_socket->setParent(this);
        // A response leaves in several writes (head, then body); with Nagle's delay on,
        // each write after the first waits for the peer's delayed acknowledgement, some
        // 40 ms per request, which no real server makes its clients wait.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(m_socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
        connect(m_socket, &QTcpSocket::disconnected, this, &Connection::onDisconnected);
        connect(m_socket, &QTcpSocket::bytesWritten, this, &Connection::sendFileSlice);
        // Over TLS the plain bytes leave the write buffer as soon as they are encrypted:
        // what waits for the peer is counted, and awaited, on the encrypted side.
        if (auto* tls = qobject_cast<QSslSocket*>(m_socket))
            connect(tls, &QSslSocket::encryptedBytesWritten, this, &Connection::sendFileSlice);
        // Going through the event loop lets acceptPending() put this connection in the service's
        // list before the first request is parsed.
        QTimer::singleShot(0, this, &Connection::onReadyRead); // bytes that came with the handshake
    }

    int id() const { return m_id; }
    bool isOpen() const { return m_socket->state() == QAbstractSocket::ConnectedState; }
    bool isEventStream() const { return m_streaming && isOpen(); }
    bool isHeld() const { return m_held; }

    // Called by the service's destructor. With a null service the connection no longer reports to
    // it or asks it for answers.
    void detach() { m_service = nullptr; }

    // Abort drops unsent data and emits disconnected before it returns, which takes this
    // connection out of the service's list. Loops that call this therefore walk a copy of the
    // list.
    void close() { m_socket->abort(); }

    // The request received whose answer has not begun, if any.
    const std::optional<RecordedRequest>& unanswered() const { return m_unanswered; }

    bool writeChunk(const QByteArray& bytes)
    {
        if (!isEventStream())
            return false;
        m_socket->write(chunkFrame(bytes));
        return true;
    }

    void endEventStream()
    {
        if (!isEventStream())
            return;
        // The chunk of size 0 ends the body, after which the connection can take its next request
        // or close.
        m_socket->write("0\r\n\r\n");
        m_streaming = false;
        finishResponse();
    }

    bool release()
    {
        if (!m_held)
            return false;
        m_held = false;
        // Without this flag deliverNext() would stop at the same mark again. begin() clears it for
        // the next response.
        m_holdReleased = true;
        deliverNext();
        return true;
    }

private:
    void onReadyRead()
    {
        m_in.append(m_socket->readAll());
        processBuffer();
    }

    void onDisconnected()
    {
        m_unanswered.reset();
        if (m_service) {
            m_service->forget(this);
            Q_EMIT m_service->connectionClosed(m_id);
        }
        // This runs inside a signal of the socket, which is a child of this object. Deleting at
        // once would destroy the sender in the middle of its own signal.
        deleteLater();
    }

    // Handles one request at a time: while m_busy is set, further requests sent on the same
    // connection wait in m_in. A response that finishes within begin() clears m_busy, and the loop
    // goes on to the next request.
    void processBuffer()
    {
        while (!m_busy && isOpen()) {
            RecordedRequest request;
            const ParseResult result = parse(&request);
            if (result == ParseResult::Incomplete)
                return;
            if (result == ParseResult::Bad) {
                m_socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                m_socket->disconnectFromHost();
                return;
            }
            request.connectionId = m_id;
            // Taken from the request first. begin() may still turn it on for the response, but
            // does not turn it off.
            m_closeAfter = request.header("connection").toLower() == "close";
            m_isHead = request.method == "HEAD";
            m_busy = true;
            if (!m_service)
                return;
            FakeResponse response = m_service->answer(request);
            // The service-wide latency is added to the response's own delay: a delay of 50 ms with
            // a latency of 20 ms waits 70 ms.
            response.delayMs += m_service->m_latencyMs;
            // Set after answer() returns and counted at once, so that the peak includes a response
            // without delay, for which begin() clears the value right away.
            m_unanswered = request;
            m_service->noteAwaiting();
            // The timer is tied to this object and carries its own copy of the response, so
            // nothing fires once the connection has been deleted.
            if (response.delayMs > 0)
                QTimer::singleShot(response.delayMs, this, [this, response] { begin(response); });
            else
                begin(response);
        }
    }

    // Starts from the beginning of m_in on each call and removes bytes once the whole request is
    // there. An Incomplete result therefore costs no data, and the next call repeats the work with
    // more input.
    ParseResult parse(RecordedRequest* request)
    {
        const qsizetype headEnd = m_in.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return m_in.size() > kMaxHeadSize ? ParseResult::Bad : ParseResult::Incomplete;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes
        // off.
        const QList<QByteArray> lines = m_in.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
            return ParseResult::Bad;
        request->method = requestLine.at(0);
        const QByteArray target = requestLine.at(1);
        const qsizetype question = target.indexOf('?');
        request->rawPath = question < 0 ? target : target.left(question);
        request->rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
        request->path = decoded(request->rawPath);
        request->query = QUrlQuery(QString::fromUtf8(request->rawQuery));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // Refuses a line without a colon and one with nothing before it.
            if (colon <= 0)
                return ParseResult::Bad;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            // Names are stored in lower case, and a repeated header is joined to the earlier
            // value: "a" and then "b" become "a, b".
            auto existing = request->headers.find(name);
            if (existing == request->headers.end())
                request->headers.insert(name, value);
            else
                existing.value() += ", " + value;
        }

        qsizetype position = headEnd + 4;
        // parse() runs again for each part of the body that arrives. The flag keeps the interim
        // answer to one per request and is cleared when the request is complete.
        if (request->header("expect").toLower() == "100-continue" && !m_continueSent) {
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            m_continueSent = true;
        }
        // Chunked encoding is checked first, so a Content-Length sent beside it is ignored. With
        // neither header the request ends at the blank line and has no body.
        if (request->header("transfer-encoding").toLower().contains("chunked")) {
            request->chunkedBody = true;
            QByteArray body;
            for (;;) {
                const qsizetype lineEnd = m_in.indexOf("\r\n", position);
                if (lineEnd < 0)
                    return ParseResult::Incomplete;
                QByteArray sizeText = m_in.mid(position, lineEnd - position);
                // A chunk size may carry an extension after a semicolon: "1a;x=y" is cut to "1a",
                // which is 26 bytes.
                const qsizetype semicolon = sizeText.indexOf(';');
                if (semicolon >= 0)
                    sizeText.truncate(semicolon);
                bool ok = false;
                const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0)
                    return ParseResult::Bad;
                position = lineEnd + 2;
                if (size == 0) {
                    // An immediate line break means there are no trailers. Otherwise trailer lines
                    // are skipped up to their blank line. If just part of the line break has
                    // arrived, the search below finds nothing and the result is Incomplete.
                    if (m_in.mid(position, 2) == "\r\n") {
                        position += 2;
                    } else {
                        const qsizetype trailersEnd = m_in.indexOf("\r\n\r\n", position);
                        if (trailersEnd < 0)
                            return ParseResult::Incomplete;
                        position = trailersEnd + 4;
                    }
                    break;
                }
                // The 2 stands for the line break that follows the chunk's data and is not counted
                // in its size.
                if (m_in.size() < position + size + 2)
                    return ParseResult::Incomplete;
                body.append(m_in.mid(position, size));
                position += size + 2;
            }
            request->body = body;
        } else if (request->hasHeader("content-length")) {
            bool ok = false;
            const qint64 length = request->header("content-length").toLongLong(&ok);
            if (!ok || length < 0)
                return ParseResult::Bad;
            if (m_in.size() < position + length)
                return ParseResult::Incomplete;
            request->body = m_in.mid(position, length);
            position += length;
        }
        // What remains in the buffer is the start of the next request, if the client has already
        // sent one.
        m_in.remove(0, position);
        m_continueSent = false;
        return ParseResult::Complete;
    }

    // Writes the status line and headers, then picks one of four ways on: leave the stream open,
    // send a file slice, send the body through deliverNext(), or let the close end the body. It
    // may run long after the request was parsed, so the socket's state is checked again.
    void begin(const FakeResponse& response)
    {
        m_unanswered.reset();
        if (!isOpen())
            return;
        if (response.dropWithoutAnswer) {
            m_socket->disconnectFromHost();
            return;
        }
        m_response = response;
        m_sent = 0;
        m_holdReleased = false;
        if (response.closeConnection)
            m_closeAfter = true;

        const QByteArray version = response.bodyEndsAtClose ? "HTTP/1.0 " : "HTTP/1.1 ";
        QByteArray head = version + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
        for (const auto& header : response.headers)
            head += header.first + ": " + header.second + "\r\n";
        // Responses to HEAD and those with status 204 or 304 carry no body. A client would take
        // bytes sent here for the start of the next response.
        const bool noBody = m_isHead || response.status == 204 || response.status == 304;
        if (response.bodyEndsAtClose) {
            // Neither a length nor a connection header: the close alone ends the body.
            m_socket->write(head + "\r\n");
            deliverNext();
            return;
        }
        if (response.isEventStream) {
            head += "Content-Type: text/event-stream\r\nCache-Control: no-cache\r\nTransfer-Encoding: chunked\r\n";
        } else if (response.useChunkedEncoding && !noBody) {
            head += "Transfer-Encoding: chunked\r\n";
        } else if (!hasHeader(response.headers, "Content-Length") && response.status != 204) {
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        }
        head += m_closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        m_socket->write(head);

        // Returns without finishResponse(), so m_busy stays set and later requests on this
        // connection wait until the stream is ended.
        if (response.isEventStream) {
            m_streaming = true;
            if (m_service)
                Q_EMIT m_service->eventStreamOpened(m_id);
            return;
        }
        // Cleared after the head was built from the original response, so a HEAD answer still
        // announces the length that a GET would have.
        if (noBody) {
            m_response.body.clear();
            m_response.useChunkedEncoding = false;
        }
        if (!m_response.bodyFilePath.isEmpty() && !noBody) {
            m_file = std::make_unique<QFile>(m_response.bodyFilePath);
            // The head has already been written by now, so a file that cannot be opened or
            // positioned can be reported just by breaking the connection.
            if (!m_file->open(QIODevice::ReadOnly) || !m_file->seek(m_response.bodyFileOffset)) {
                m_socket->abort();
                return;
            }
            m_fileLeft = m_response.bodyFileLength;
            sendFileSlice();
            return;
        }
        deliverNext();
    }

    // Keeps a few blocks of the file in the socket's buffer until the slice is sent.
    void sendFileSlice()
    {
        constexpr qint64 kBlock = 1024 * 1024;
        constexpr qint64 kBuffered = 4 * kBlock;
        // This is also the slot for the bytesWritten signals, which fire for ordinary responses
        // too. Without an open file there is nothing to do.
        if (!m_file || !isOpen())
            return;
        const auto* tls = qobject_cast<QSslSocket*>(m_socket);
        const auto pending = [this, tls] {
            return m_socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
        };
        // Refills while less than 4 MiB is waiting, in blocks of up to 1 MiB, so a large file is
        // not read into memory as a whole. Each signal about written bytes resumes the loop.
        while (m_fileLeft > 0 && pending() < kBuffered) {
            const QByteArray block = m_file->read(std::min(kBlock, m_fileLeft));
            // An empty read with bytes still owed means that the file is shorter than the slice or
            // could not be read. The announced length can't be met, so the connection is aborted.
            if (block.isEmpty()) {
                m_socket->abort();
                return;
            }
            m_socket->write(block);
            m_fileLeft -= block.size();
        }
        if (m_fileLeft == 0) {
            // The file is dropped before the response is finished, so that later write signals
            // return early instead of finishing it a second time.
            m_file.reset();
            finishResponse();
        }
    }

    // Sends the next piece of the body and arranges the one after it. The piece is first limited
    // by the piece size, then by the hold mark, then by the reset mark, so that sending stops at
    // exactly those counts.
    void deliverNext()
    {
        if (!isOpen())
            return;
        const QByteArray& body = m_response.body;
        // Without a piece size the whole remainder is one piece.
        qint64 piece = m_response.pieceSize > 0 ? m_response.pieceSize : body.size() - m_sent;
        piece = std::min<qint64>(piece, body.size() - m_sent);
        if (m_response.holdAfterBytes && !m_holdReleased) {
            if (m_sent >= *m_response.holdAfterBytes) {
                m_held = true;
                if (m_service)
                    Q_EMIT m_service->responseHeld();
                return;
            }
            // With a body of 10 bytes and a mark at 4, this call sends 4 and the next one parks
            // the response. After release() the other 6 go out.
            piece = std::min(piece, *m_response.holdAfterBytes - m_sent);
        }
        // With pieces of 4 and a reset at 6, the first piece has 4 bytes and the second is cut to
        // 2. The lower bound of 0 keeps the piece from going negative once the mark has been
        // passed.
        if (m_response.resetAfterBytes)
            piece = std::min(piece, std::max<qint64>(0, *m_response.resetAfterBytes - m_sent));
        if (piece > 0) {
            const QByteArray bytes = body.mid(m_sent, piece);
            m_socket->write(m_response.useChunkedEncoding ? chunkFrame(bytes) : bytes);
            m_sent += piece;
        }
        if (m_response.resetAfterBytes && m_sent >= *m_response.resetAfterBytes) {
            // Flushes what was written, then closes: the client sees a body cut short.
            m_socket->disconnectFromHost();
            return;
        }
        if (m_sent >= body.size()) {
            if (m_response.useChunkedEncoding)
                m_socket->write("0\r\n\r\n");
            finishResponse();
            return;
        }
        // A piece size goes through the timer even at an interval of 0, so that the event loop
        // runs between writes. The direct call is reached when the hold mark cut the piece, and
        // that call then parks at the mark.
        if (m_response.pieceIntervalMs > 0 || m_response.pieceSize > 0)
            QTimer::singleShot(m_response.pieceIntervalMs, this, [this] { deliverNext(); });
        else
            deliverNext();
    }

    // Shared end of body, file and stream responses. disconnectFromHost() still sends what is
    // buffered, and isOpen() is false from then on, so no further request is parsed.
    void finishResponse()
    {
        m_busy = false;
        if (m_closeAfter) {
            m_socket->disconnectFromHost();
            return;
        }
        // Bytes already in m_in cause no new readyRead, so the buffer has to be looked at again
        // from here. Queuing the call keeps a run of waiting requests from nesting ever deeper.
        QTimer::singleShot(0, this, [this] { processBuffer(); });
    }

    // Null after detach().
    FakeService* m_service;
    QTcpSocket* m_socket;
    int m_id;
    QByteArray m_in;
    // Set when a request has been parsed and cleared by finishResponse().
    bool m_busy = false;
    std::optional<RecordedRequest> m_unanswered;
    bool m_closeAfter = false;
    bool m_isHead = false;
    bool m_continueSent = false;
    bool m_streaming = false;
    bool m_held = false;
    bool m_holdReleased = false;
    FakeResponse m_response;
    // Counts body bytes without chunk framing, so the hold and reset marks refer to the content
    // itself.
    qint64 m_sent = 0;
    std::unique_ptr<QFile> m_file;
    qint64 m_fileLeft = 0;
};

// ---- FakeService --------------------------------------------------------------------------

FakeService::FakeService(Transport transport, QObject* parent)
    : QObject(parent)
    , m_transport(transport)
{
    // A request that no route matches gets a 404 naming its method and path, so a missing route
    // shows up in the test's output when the body is printed.
    m_fallback = [](const RecordedRequest& request) {
        return FakeResponse::error(404,
            QStringLiteral("No route for %1 %2")
                .arg(QString::fromLatin1(request.method), QString::fromUtf8(request.rawPath)),
            QStringLiteral("NOT_FOUND"));
    };
}

FakeService::~FakeService()
{
    // The connections are QObject children and would otherwise be deleted by the base class after
    // this object's members are gone. Emptying the list and detaching first keeps them from
    // calling back during the teardown.
    const QList<Connection*> connections = m_connections;
    m_connections.clear();
    for (Connection* connection : connections) {
        connection->detach();
        delete connection;
    }
}

bool FakeService::start()
{
    // A second call makes no new server and reports whether the present one is listening. After
    // stopListening() it returns false, and listenAgain() is the way back.
    if (m_server)
        return m_server->isListening();
    if (m_transport == Tls) {
        auto* server = new QSslServer(this);
        server->setSslConfiguration(serverSslConfiguration());
        m_server = server;
    } else {
        m_server = new QTcpServer(this);
    }
    // This signal comes once a connection is in the pending queue, which over TLS is after the
    // handshake. newConnection can come earlier, when there is nothing to fetch yet.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &FakeService::acceptPending);
    // Port 0 lets the system choose a free port, so several services can run side by side. port()
    // reports the choice.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 FakeService::port() const
{
    // While stopped it keeps giving the last port, so URLs built then still point to where
    // listenAgain() will listen. Before start() it is 0.
    return m_server ? (m_server->isListening() ? m_server->serverPort() : m_stoppedPort) : 0;
}

void FakeService::stopListening()
{
    if (!m_server || !m_server->isListening())
        return;
    // The port has to be read before close(), because a closed server reports 0.
    m_stoppedPort = m_server->serverPort();
    m_server->close();
    closeAllConnections();
}

bool FakeService::listenAgain()
{
    if (!m_server)
        return false;
    // Asks for the same port as before, which fails if another socket has taken it in the
    // meantime.
    return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, m_stoppedPort);
}

QUrl FakeService::baseUrl() const
{
    QUrl url;
    url.setScheme(m_transport == Tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    return url;
}

QUrl FakeService::url(const QString& pathAndQuery) const
{
    // The two strings are simply joined, so the argument has to begin with a slash, as in
    // "/items?page=2".
    return QUrl(baseUrl().toString() + pathAndQuery);
}

void FakeService::on(const QByteArray& method, const QString& pattern, Handler handler)
{
    auto route = Route::make(method, pattern);
    route->handler = std::move(handler);
    // Routes are searched from the front, so a newer one overrides an older one that matches the
    // same request.
    m_routes.prepend(route);
}

void FakeService::on(const QByteArray& method, const QString& pattern, const FakeResponse& response)
{
    // A sequence of one response repeats without end.
    onSequence(method, pattern, { response });
}

void FakeService::onSequence(const QByteArray& method, const QString& pattern, QList<FakeResponse> responses)
{
    Q_ASSERT(!responses.isEmpty());
    auto route = Route::make(method, pattern);
    route->sequence = std::move(responses);
    m_routes.prepend(route);
}

void FakeService::clearRoutes()
{
    m_routes.clear();
}

void FakeService::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

QList<RecordedRequest> FakeService::requestsTo(const QByteArray& method, const QString& pattern) const
{
    // A temporary route applies the same matching rules as the server, so ":name" and "*" work
    // here too. The query string plays no part.
    const auto route = Route::make(method, pattern);
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : m_requests) {
        if (route->matches(request.method, request.rawPath, nullptr))
            matching.append(request);
    }
    return matching;
}

// An empty log gives a default-constructed request.
RecordedRequest FakeService::lastRequest() const
{
    return m_requests.isEmpty() ? RecordedRequest() : m_requests.last();
}

void FakeService::clearLog()
{
    m_requests.clear();
}

// The result follows the order in which the connections were accepted, not the order in which the
// requests arrived.
QList<RecordedRequest> FakeService::awaitingAnswer() const
{
    QList<RecordedRequest> awaiting;
    for (const Connection* connection : m_connections) {
        if (connection->unanswered())
            awaiting.append(*connection->unanswered());
    }
    return awaiting;
}

// Keeps the highest number of requests that were waiting at the same time. A connection holds at
// most one, so this measures requests in parallel connections.
void FakeService::noteAwaiting()
{
    m_mostAwaitingAnswer = std::max(m_mostAwaitingAnswer, int(awaitingAnswer().size()));
}

int FakeService::openConnectionCount() const
{
    int open = 0;
    for (const Connection* connection : m_connections)
        open += connection->isOpen() ? 1 : 0;
    return open;
}

void FakeService::closeAllConnections()
{
    const QList<Connection*> connections = m_connections;
    for (Connection* connection : connections)
        connection->close();
}

QList<int> FakeService::eventStreams() const
{
    QList<int> ids;
    for (const Connection* connection : m_connections) {
        if (connection->isEventStream())
            ids.append(connection->id());
    }
    return ids;
}

bool FakeService::sendEvent(int streamId, const QByteArray& event, const QByteArray& data, const QByteArray& id)
{
    QByteArray frame;
    if (!event.isEmpty())
        frame += "event: " + event + '\n';
    if (!id.isEmpty())
        frame += "id: " + id + '\n';
    // Each line of the data needs its own prefix: "a" and "b" on two lines become "data: a" and
    // "data: b", which the client joins again. The blank line added afterwards is what makes the
    // client deliver the event.
    for (const QByteArray& line : data.split('\n'))
        frame += "data: " + line + '\n';
    frame += '\n';
    return sendRaw(streamId, frame);
}

bool FakeService::sendRaw(int streamId, const QByteArray& bytes)
{
    for (Connection* connection : std::as_const(m_connections)) {
        if (connection->id() == streamId)
            return connection->writeChunk(bytes);
    }
    return false;
}

void FakeService::broadcastEvent(const QByteArray& event, const QByteArray& data)
{
    // eventStreams() returns a list of ids made beforehand, so the loop does not depend on the
    // connection list staying unchanged.
    for (const int id : eventStreams())
        sendEvent(id, event, data);
}

void FakeService::closeEventStream(int streamId)
{
    for (Connection* connection : std::as_const(m_connections)) {
        if (connection->id() == streamId)
            connection->endEventStream();
    }
}

int FakeService::releaseHeld()
{
    int released = 0;
    // Releasing can finish a response and close its connection, which removes it from
    // m_connections, so the loop walks a copy.
    const QList<Connection*> connections = m_connections;
    for (Connection* connection : connections)
        released += connection->release() ? 1 : 0;
    return released;
}

int FakeService::heldCount() const
{
    int held = 0;
    for (const Connection* connection : m_connections)
        held += connection->isHeld() ? 1 : 0;
    return held;
}

QSslCertificate FakeService::certificate()
{
    return tlsMaterial().certificate;
}

// This hash covers the whole certificate, while publicKeySha256Base64() covers just the key.
QByteArray FakeService::certificateSha256Hex()
{
    return certificate().digest(QCryptographicHash::Sha256).toHex();
}

QByteArray FakeService::certificateSha256Base64()
{
    return certificate().digest(QCryptographicHash::Sha256).toBase64();
}

QByteArray FakeService::publicKeySha256Base64()
{
    return QCryptographicHash::hash(tlsMaterial().publicKeyDer, QCryptographicHash::Sha256).toBase64();
}

QSslConfiguration FakeService::serverSslConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(tlsMaterial().certificate);
    configuration.setPrivateKey(tlsMaterial().key);
    // Clients are not asked for a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

QSslConfiguration FakeService::clientSslConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The certificate is its own issuer, so adding it as an authority lets normal verification
    // succeed. The change stays in this configuration and leaves the process-wide default alone.
    configuration.addCaCertificate(certificate());
    return configuration;
}

void FakeService::acceptPending()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Ids start at 1 and are not reused, which also makes the counter the total number of
        // connections accepted so far.
        const int id = ++m_connectionCount;
        // Listed before the hook and the signal run, so that both can already find the connection
        // by its id.
        m_connections.append(new Connection(this, socket, id));
        if (m_connectionHook)
            m_connectionHook(id);
        Q_EMIT connectionAccepted(id);
    }
}

// Takes the request by reference because the matching route fills in its params.
FakeResponse FakeService::answer(RecordedRequest& request)
{
    std::shared_ptr<Route> matched;
    for (const auto& route : std::as_const(m_routes)) {
        if (route->matches(request.method, request.rawPath, &request.params)) {
            matched = route;
            break;
        }
    }
    // Logged before the handler is called, so a handler that reads the log finds its own request
    // there as the last entry.
    m_requests.append(request);
    // Just the logged copy loses its body. The signal and the handler still receive the full
    // request.
    if (!m_bodiesLogged)
        m_requests.last().body.clear();
    Q_EMIT requestReceived(request);
    // The route is held by a shared pointer: a handler may re-script the service.
    return matched ? matched->respond(request) : m_fallback(request);
}

void FakeService::forget(Connection* connection)
{
    // Takes the connection off the list without deleting it, since onDisconnected() goes on to
    // schedule that itself.
    m_connections.removeOne(connection);
}

} // namespace korvane::test

#include "moc_fake_service.cpp"
