/*
 * Answers upload requests from in-memory state, so that client code can be run against resumable,
 * single-request and block uploads. The constructor binds each route to a handler, and the
 * handlers share the session, block and file tables. Sessions gather slices until the announced
 * size is reached, while blocks are stored by hash first and joined by finalize afterwards. The
 * transports all end in a new entry of m_files, numbered from one item counter. Where a test hook
 * exists, it runs before its handler reads or changes any state.
 */
#include "support/fake_upload_server.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <QRegularExpression>

namespace korvane::test {

namespace {

QByteArray sha256HexOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Unknown, expired, deleted and completed sessions share this 410, so a client cannot tell them
// apart and has to open a new session.
FakeResponse sessionGone()
{
    return FakeResponse::error(410, QStringLiteral("Session expiree"), QStringLiteral("UPLOAD_SESSION_EXPIRED"));
}

} // namespace

// The handlers capture this, so the object must stay at the same address and live for as long as
// the service may call them.
FakeUploadServer::FakeUploadServer(FakeService& service, bool keepContent)
    : m_keepContent(keepContent)
{
    service.on("POST", QStringLiteral("/api/v1/drives/:d/items/:p/createUploadSession"),
        [this](const RecordedRequest& r) { return createSession(r); });
    service.on(
        "GET", QStringLiteral("/api/v1/uploads/:s"), [this](const RecordedRequest& r) { return sessionStatus(r); });
    service.on("PUT", QStringLiteral("/api/v1/uploads/:s"), [this](const RecordedRequest& r) { return putSlice(r); });
    // Removing an absent key does nothing, so deleting an unknown or already completed session is
    // answered with 204 as well.
    service.on("DELETE", QStringLiteral("/api/v1/uploads/:s"), [this](const RecordedRequest& r) {
        m_sessions.remove(r.params.value(QStringLiteral("s")));
        return FakeResponse::noContent();
    });
    service.on("PUT", QStringLiteral("/api/v1/drives/:d/items/:p/children/:name/content"),
        [this](const RecordedRequest& r) { return uploadSmall(r); });
    // Newest routes are tried first: "check" and "finalize" before the block route.
    service.on(
        "POST", QStringLiteral("/api/v1/blocks/:hash"), [this](const RecordedRequest& r) { return putBlock(r); });
    service.on(
        "POST", QStringLiteral("/api/v1/blocks/check"), [this](const RecordedRequest& r) { return checkBlocks(r); });
    service.on(
        "POST", QStringLiteral("/api/v1/blocks/finalize"), [this](const RecordedRequest& r) { return finalize(r); });
}

void FakeUploadServer::serveChildListings(FakeService& service)
{
    // The files are filtered when a request comes, so uploads completed after registration are
    // listed too. Both the drive and the parent must match.
    service.on("GET", QStringLiteral("/api/v1/drives/:d/items/:p/children"), [this](const RecordedRequest& r) {
        QJsonArray items;
        for (const File& file : std::as_const(m_files)) {
            if (file.driveId == r.params.value(QStringLiteral("d")) && file.parentId == r.params.value(QStringLiteral("p")))
                items.append(QJsonObject { { QStringLiteral("id"), file.itemId }, { QStringLiteral("name"), file.name },
                    { QStringLiteral("type"), QStringLiteral("FILE") }, { QStringLiteral("size"), file.size },
                    { QStringLiteral("contentHash"), QString::fromLatin1(file.sha256Hex) } });
        }
        // Everything goes out as page 1 and the request's own paging is not read. The page size
        // equals the item count but is raised to 1 for an empty folder: 3 files give size 3, none
        // give size 1 with total 0.
        return FakeResponse::page(items, 1, int(std::max<qsizetype>(items.size(), 1)), items.size());
    });
}

void FakeUploadServer::expireSession(const QString& sessionId)
{
    // The check matters because operator[] on a QHash inserts a missing key, which would create a
    // blank session under an unknown id.
    if (m_sessions.contains(sessionId))
        m_sessions[sessionId].expired = true;
}

// Completes a File whose transport fields the caller has filled in: id, size and hash are set here
// from the bytes. Size and hash are taken even when the bytes themselves are then dropped.
QString FakeUploadServer::addFile(File file, const QByteArray& content)
{
    file.itemId = QStringLiteral("item-%1").arg(m_nextItem++);
    file.size = content.size();
    file.sha256Hex = sha256HexOf(content);
    if (m_keepContent)
        file.content = content;
    m_files.append(file);
    // Runs after the append, so a hook that looks at files() already finds the new entry there.
    if (m_storedHook)
        m_storedHook(file);
    return file.itemId;
}

FakeResponse FakeUploadServer::createSession(const RecordedRequest& request)
{
    const QJsonObject body = request.jsonObject();
    Session session;
    session.driveId = request.params.value(QStringLiteral("d"));
    session.parentId = request.params.value(QStringLiteral("p"));
    session.name = body.value(QStringLiteral("name")).toString();
    // The default of -1 makes a missing or non-numeric totalSize fail the check below, while an
    // explicit 0 passes it.
    session.totalSize = body.value(QStringLiteral("totalSize")).toInteger(-1);
    session.onConflict = request.queryItem(QStringLiteral("onConflict"));
    if (session.name.isEmpty() || session.totalSize < 0)
        return FakeResponse::error(400, QStringLiteral("name et totalSize attendus"), QStringLiteral("BAD_REQUEST"));
    const QString id = QStringLiteral("session-%1").arg(m_nextSession++);
    m_sessions.insert(id, session);
    return FakeResponse::data(QJsonObject { { QStringLiteral("sessionId"), id } }, 201);
}

FakeResponse FakeUploadServer::sessionStatus(const RecordedRequest& request)
{
    const auto session = m_sessions.constFind(request.params.value(QStringLiteral("s")));
    if (session == m_sessions.cend() || session->expired)
        return sessionGone();
    return FakeResponse::data(QJsonObject { { QStringLiteral("bytesReceived"), qint64(session->received.size()) } });
}

FakeResponse FakeUploadServer::putSlice(const RecordedRequest& request)
{
    // The hook comes before the session lookup, so it can answer for any session id, and a slice
    // it answers leaves the received bytes untouched. An empty optional falls through to the
    // normal handling.
    if (m_sliceHook) {
        if (std::optional<FakeResponse> hooked = m_sliceHook(request))
            return *hooked;
    }
    const QString id = request.params.value(QStringLiteral("s"));
    const auto found = m_sessions.find(id);
    if (found == m_sessions.end() || found->expired)
        return sessionGone();
    Session& session = *found;
    static const QRegularExpression rangePattern(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+)$"));
    const QRegularExpressionMatch range = rangePattern.match(QString::fromLatin1(request.header("content-range")));
    if (!range.hasMatch())
        return FakeResponse::error(400, QStringLiteral("Content-Range attendu"), QStringLiteral("BAD_RANGE"));
    const qint64 first = range.captured(1).toLongLong();
    const qint64 last = range.captured(2).toLongLong();
    const qint64 total = range.captured(3).toLongLong();
    // Both ends of the range are inclusive: "bytes 0-4/10" needs a body of exactly 5 bytes and a
    // session created with totalSize 10.
    if (total != session.totalSize || last < first || request.body.size() != last - first + 1)
        return FakeResponse::error(400, QStringLiteral("tranche incoherente"), QStringLiteral("BAD_RANGE"));
    // A slice that does not start where the received bytes end is not taken: the
    // answer says where to go on from.
    if (first == session.received.size())
        session.received.append(request.body);
    // Read back after the possible append, so a skipped slice reports the unchanged count. With 5
    // of 10 bytes held, sending "bytes 0-4/10" again answers 5, and "bytes 5-9/10" then answers 10
    // and completes the upload.
    const qint64 received = session.received.size();
    if (received == session.totalSize) {
        // The initialiser is positional and must follow the member order of File. The blank id,
        // zero size and empty hash are filled in by addFile.
        File file { {}, session.driveId, session.parentId, session.name, session.onConflict, QStringLiteral("session"),
            0, {}, {}, {} };
        const QString itemId = addFile(file, session.received);
        // The session variable refers into m_sessions, so the entry can only be removed once
        // addFile has read its bytes. Later requests for this id get the 410 answer.
        m_sessions.remove(id);
        return FakeResponse::json(201,
            QJsonObject { { QStringLiteral("bytesReceived"), received },
                { QStringLiteral("item"), QJsonObject { { QStringLiteral("id"), itemId } } } });
    }
    return FakeResponse::json(200, QJsonObject { { QStringLiteral("bytesReceived"), received } });
}

FakeResponse FakeUploadServer::uploadSmall(const RecordedRequest& request)
{
    if (m_smallHook) {
        if (std::optional<FakeResponse> hooked = m_smallHook(request))
            return *hooked;
    }
    // A single request carries the whole file, so no session is involved. The Content-Type header
    // is recorded as the file's mimeType.
    File file { {}, request.params.value(QStringLiteral("d")), request.params.value(QStringLiteral("p")),
        request.params.value(QStringLiteral("name")), request.queryItem(QStringLiteral("onConflict")),
        QStringLiteral("single"), 0, {}, {}, QString::fromLatin1(request.header("content-type")) };
    const QString itemId = addFile(file, request.body);
    return FakeResponse::data(QJsonObject { { QStringLiteral("id"), itemId } }, 201);
}

FakeResponse FakeUploadServer::checkBlocks(const RecordedRequest& request)
{
    if (m_checkHook) {
        if (std::optional<FakeResponse> hooked = m_checkHook(request))
            return *hooked;
    }
    // Missing hashes keep the order and the repeats of the request: if only A is stored, asking
    // for A, B, B answers B, B.
    QJsonArray missing;
    for (const QJsonValue& hash : request.jsonObject().value(QStringLiteral("hashes")).toArray()) {
        if (!m_blockSizes.contains(hash.toString()))
            missing.append(hash);
    }
    return FakeResponse::data(QJsonObject { { QStringLiteral("missing"), missing } });
}

FakeResponse FakeUploadServer::putBlock(const RecordedRequest& request)
{
    const QString hash = request.params.value(QStringLiteral("hash"));
    // The hash in the path must be lower-case hex, since toHex() yields lower case and the
    // comparison is case-sensitive. A mismatch stores nothing.
    if (QString::fromLatin1(sha256HexOf(request.body)) != hash)
        return FakeResponse::error(
            400, QStringLiteral("empreinte differente du contenu"), QStringLiteral("HASH_MISMATCH"));
    // Sending the same block again is harmless, because an equal hash means the same entry is
    // overwritten with the same size and bytes.
    m_blockSizes.insert(hash, request.body.size());
    if (m_keepContent)
        m_blockContent.insert(hash, request.body);
    return FakeResponse::withStatus(201);
}

FakeResponse FakeUploadServer::finalize(const RecordedRequest& request)
{
    const QJsonObject body = request.jsonObject();
    qint64 size = 0;
    QByteArray content;
    // The order of the hashes is the order of the bytes in the file. A hash may be repeated and
    // counts each time: a 4-byte block listed twice adds 8 to the size. One unknown hash rejects
    // the request before any file is recorded.
    for (const QJsonValue& value : body.value(QStringLiteral("orderedHashes")).toArray()) {
        const QString hash = value.toString();
        if (!m_blockSizes.contains(hash))
            return FakeResponse::error(400, QStringLiteral("bloc inconnu"), QStringLiteral("MISSING_BLOCK"));
        size += m_blockSizes.value(hash);
        if (m_keepContent)
            content.append(m_blockContent.value(hash));
    }
    // A missing totalSize reads as -1, which no sum of block sizes equals, so the field is
    // required even for an empty list of hashes.
    if (size != body.value(QStringLiteral("totalSize")).toInteger(-1))
        return FakeResponse::error(400, QStringLiteral("taille differente"), QStringLiteral("SIZE_MISMATCH"));
    File file { {}, body.value(QStringLiteral("driveId")).toString(), body.value(QStringLiteral("parentId")).toString(),
        body.value(QStringLiteral("name")).toString(), request.queryItem(QStringLiteral("onConflict")),
        QStringLiteral("blocks"), 0, {}, {}, body.value(QStringLiteral("mimeType")).toString() };
    QString itemId;
    if (m_keepContent) {
        itemId = addFile(file, content);
    } else {
        // Without kept bytes there is no content for addFile to measure, so the size is the sum of
        // the block sizes. The id comes from the same counter as in addFile, which keeps ids
        // unique across transports.
        file.itemId = QStringLiteral("item-%1").arg(m_nextItem++);
        file.size = size;
        m_files.append(file);
        itemId = file.itemId;
    }
    return FakeResponse::data(QJsonObject { { QStringLiteral("itemId"), itemId } });
}

} // namespace korvane::test
