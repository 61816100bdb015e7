/*
 * Sends the HTTP calls for an item's comments, tags, lock and stored versions and turns the JSON
 * answers into domain values. A call takes its path from ApiRoutes, awaits the shared client and,
 * when it reads a result, hands the body to a static reader such as commentFromJson. The readers
 * differ in strictness: one bad comment or tag fails its whole list, a bad version is left out,
 * and a lock's odd values become defaults. Nothing is cached here. The client and clock are held
 * by reference, so they must outlive the datasource and its running tasks.
 */
#include "features/collaboration/data/item_collaboration_remote.h"

#include "core/common/clock.h"
#include "core/common/iso_date.h"
#include "core/common/json_reader.h"
#include "features/collaboration/data/collaboration_json.h"
#include "features/collaboration/data/item_list_page.h"
#include "services/network/http_client.h"
#include "services/network/http_response.h"
#include "services/network/query_params.h"
#include "shared_models/api_routes.h"
#include "shared_models/failure.h"

#include <QIODevice>

namespace korvane {

namespace {

// Turns the absence reported by optionalText into an error, so a comment lacking one of its ids
// never reaches the caller half filled.
QString requiredCommentText(const QJsonObject& json, QStringView key)
{
    const std::optional<QString> value = collaboration_json::optionalText(json, key);
    if (!value)
        throw json::JsonFormatError(QStringLiteral("champ '%1' : texte attendu").arg(key));
    return *value;
}

// A lock field as text: a number becomes its decimal text; absent or null, the default.
QString lockText(const QJsonObject& json, QStringView key, const QString& fallback)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // A whole number prints without fraction or exponent: 42.0 survives the round trip through
        // qint64 and gives "42", while 1.5 becomes 1 there, differs, and is formatted below.
        if (number == double(qint64(number)))
            return QString::number(qint64(number));
        // 17 significant digits are enough to read the same double back; 1.5 still prints as
        // "1.5".
        return QString::number(number, 'g', 17);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // An array or object is no error here: it reads like an absent field.
    return fallback;
}

// Absent, empty and unparsable dates end the same way, as no date, and the rest of the lock is
// kept. A readable one is returned in local time.
std::optional<QDateTime> lockDate(const QJsonObject& json, QStringView key)
{
    const QString text = lockText(json, key, QString());
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> parsed = parseIsoDateTime(text);
    if (!parsed || !parsed->isValid())
        return std::nullopt;
    return parsed->toLocalTime();
}

// Tells an answer without a lock from one with it: unless "data" is an object, the result is
// absent. An empty object still counts as a lock, with default fields.
std::optional<FileLock> lockFromBody(const QJsonValue& body)
{
    const QJsonValue data = collaboration_json::bodyObject(body).value(u"data");
    if (!data.isObject())
        return std::nullopt;
    return LockRemoteDatasource::lockFromJson(data.toObject());
}

// The first present of two keys, for answers that name a field either way.
QString firstPresentKey(const QJsonObject& json, QStringView first, QStringView second)
{
    // Null counts as absent: {"size": null, "sizeBytes": 10} selects "sizeBytes". Only presence is
    // tested, so a first key holding the wrong type is still chosen. With neither present, the
    // second key is returned and the caller's own default applies.
    const QJsonValue value = json.value(first);
    return (value.isUndefined() || value.isNull()) ? second.toString() : first.toString();
}

} // namespace

// ---- comments

CommentsRemoteDatasource::CommentsRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

FileComment CommentsRemoteDatasource::commentFromJson(const QJsonObject& json)
{
    using namespace collaboration_json;
    FileComment comment;
    // These three ids throw when absent, which also ends list(), since it reads its entries
    // without catching.
    comment.id = requiredCommentText(json, u"id");
    comment.itemId = requiredCommentText(json, u"itemId");
    comment.authorUserId = requiredCommentText(json, u"authorUserId");
    comment.parentCommentId = optionalText(json, u"parentCommentId");
    comment.message = optionalText(json, u"message");
    comment.edited = flag(json, u"edited", false);
    comment.deleted = flag(json, u"deleted", false);
    // A missing date becomes 1970-01-01 UTC, a fixed value that stays the same from one load to
    // the next, as the current time would not.
    comment.createdAt = optionalInstant(json, u"createdAt").value_or(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    return comment;
}

// The strings are taken by value, as in the other coroutines here: the frame keeps its own copies,
// so the caller's may go away while the request is pending.
QCoro::Task<QList<FileComment>> CommentsRemoteDatasource::list(QString driveId, QString itemId)
{
    const QString path = ApiRoutes::itemComments(driveId, itemId);
    QueryParams query;
    query.add(QStringLiteral("page"), QStringLiteral("1"));
    query.add(QStringLiteral("size"), QString::number(kPageSize));
    const HttpResponse answered = co_await m_client.get(path, query);
    QList<FileComment> comments;
    const QJsonObject body = collaboration_json::bodyObject(answered.data);
    // The size asked for is also the reading limit, for a service that sends more than requested.
    for (const QJsonObject& element : collaboration_json::dataObjects(body, kPageSize))
        comments.append(commentFromJson(element));
    co_return comments;
}

// The answer is not read, so a caller that needs the new comment or its id has to list again.
QCoro::Task<> CommentsRemoteDatasource::create(QString driveId, QString itemId, QString message)
{
    const QString path = ApiRoutes::itemComments(driveId, itemId);
    QJsonObject payload;
    payload.insert(QStringLiteral("message"), message);
    RequestBody body = RequestBody::json(payload);
    co_await m_client.post(path, std::move(body));
}

QCoro::Task<> CommentsRemoteDatasource::update(QString commentId, QString driveId, QString itemId, QString message)
{
    // The id is joined to the path by hand, so it goes through segment() first; a "/" inside it
    // would otherwise change the route.
    const QString path = ApiRoutes::itemComments(driveId, itemId) + QLatin1Char('/') + ApiRoutes::segment(commentId);
    QJsonObject payload;
    payload.insert(QStringLiteral("message"), message);
    RequestBody body = RequestBody::json(payload);
    co_await m_client.patch(path, std::move(body));
}

QCoro::Task<> CommentsRemoteDatasource::remove(QString commentId, QString driveId, QString itemId)
{
    const QString path = ApiRoutes::itemComments(driveId, itemId) + QLatin1Char('/') + ApiRoutes::segment(commentId);
    co_await m_client.del(path);
}

// ---- tags

TagRemoteDatasource::TagRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

FileTag TagRemoteDatasource::tagFromJson(const QJsonObject& json)
{
    using namespace collaboration_json;
    collaboration_json::optionalText(json, u"color"); // accepted, not kept; its type still checked
    const std::optional<QString> name = optionalText(json, u"name");
    const std::optional<QString> tagName = optionalText(json, u"tagName");
    // "name" wins over "tagName". With neither present the tag is kept under an empty name, which
    // remove() refuses.
    return FileTag { name.value_or(tagName.value_or(QString())) };
}

QString TagRemoteDatasource::removalPath(const QString& driveId, const QString& itemId, const QString& name)
{
    // Percent-encoding cannot help with dots: they are unreserved characters in a URL, and path
    // resolution may treat "%2E%2E" like "..". An empty name would leave the tags path with a bare
    // trailing slash.
    if (name.isEmpty() || name == u"." || name == u"..")
        return {};
    return ApiRoutes::itemTags(driveId, itemId) + QLatin1Char('/') + ApiRoutes::segment(name);
}

QCoro::Task<QList<FileTag>> TagRemoteDatasource::list(QString driveId, QString itemId)
{
    const QString path = ApiRoutes::itemTags(driveId, itemId);
    const HttpResponse answered = co_await m_client.get(path);
    QList<FileTag> tags;
    const QJsonObject body = collaboration_json::bodyObject(answered.data);
    // The request names no page size, so kMaxTags is the only bound set on this side.
    for (const QJsonObject& element : collaboration_json::dataObjects(body, kMaxTags))
        tags.append(tagFromJson(element));
    co_return tags;
}

QCoro::Task<> TagRemoteDatasource::add(QString driveId, QString itemId, QString name)
{
    const QString path = ApiRoutes::itemTags(driveId, itemId);
    QJsonObject payload;
    payload.insert(QStringLiteral("name"), name);
    RequestBody body = RequestBody::json(payload);
    co_await m_client.post(path, std::move(body));
}

QCoro::Task<> TagRemoteDatasource::remove(QString driveId, QString itemId, QString name)
{
    // "." or ".." as a segment would address the item or its tags, not this tag.
    const QString path = removalPath(driveId, itemId, name);
    // The exception is kept in the task and reaches the caller when it awaits; no request has been
    // sent by then.
    if (path.isEmpty())
        throw ValidationFailure(QStringLiteral("Ce tag ne peut pas etre retire : nom invalide."));
    co_await m_client.del(path);
}

// ---- lock

LockRemoteDatasource::LockRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

FileLock LockRemoteDatasource::lockFromJson(const QJsonObject& json)
{
    FileLock lock;
    lock.token = lockText(json, u"token", QString());
    lock.itemId = lockText(json, u"itemId", QString());
    lock.ownerUserId = lockText(json, u"ownerUserId", QString());
    // The lock still holds FileLock's own initial values at this point, so scope, type and depth
    // fall back to those.
    lock.scope = lockText(json, u"scope", lock.scope);
    lock.type = lockText(json, u"type", lock.type);
    lock.depth = lockText(json, u"depth", lock.depth);
    // 0 also stands for a timeout that is missing or unreadable.
    lock.timeoutSeconds = json::truncatedInt64(json.value(u"timeoutSeconds")).value_or(0);
    lock.createdAt = lockDate(json, u"createdAt");
    lock.expiresAt = lockDate(json, u"expiresAt");
    return lock;
}

// Common path of get, lock and refresh, which differ only in the method passed. Anything other
// than GET or POST goes out as PUT, so a further method needs its own branch.
QCoro::Task<std::optional<FileLock>> LockRemoteDatasource::send(QByteArray method, QString driveId, QString itemId)
{
    const QString path = ApiRoutes::itemLock(driveId, itemId);
    // Filled inside the try block but read after it. It stays empty on a GET's 404, which is why
    // notFound must be checked before it is dereferenced.
    std::optional<HttpResponse> answered;
    bool notFound = false;
    try {
        if (method == "GET") {
            HttpResponse response = co_await m_client.get(path);
            answered = std::move(response);
        } else if (method == "POST") {
            HttpResponse response = co_await m_client.post(path);
            answered = std::move(response);
        } else {
            HttpResponse response = co_await m_client.put(path);
            answered = std::move(response);
        }
    } catch (const NotFoundFailure&) {
        // An unlocked item answers 404.
        if (method != "GET")
            throw;
        // Only GET gets here; for lock and refresh a 404 stays an error and is rethrown.
        notFound = true;
    }
    if (notFound)
        co_return std::nullopt;
    co_return lockFromBody(answered->data);
}

// Not a coroutine itself: it hands back send's task, whose frame owns the moved strings.
QCoro::Task<std::optional<FileLock>> LockRemoteDatasource::get(QString driveId, QString itemId)
{
    return send("GET", std::move(driveId), std::move(itemId));
}

// An absent result means that the answer carried no lock object, not that the request failed;
// failures are thrown.
QCoro::Task<std::optional<FileLock>> LockRemoteDatasource::lock(QString driveId, QString itemId)
{
    return send("POST", std::move(driveId), std::move(itemId));
}

QCoro::Task<std::optional<FileLock>> LockRemoteDatasource::refresh(QString driveId, QString itemId)
{
    return send("PUT", std::move(driveId), std::move(itemId));
}

// Unlike get(), this does not absorb a NotFoundFailure: it goes on to the caller.
QCoro::Task<> LockRemoteDatasource::unlock(QString driveId, QString itemId)
{
    const QString path = ApiRoutes::itemLock(driveId, itemId);
    co_await m_client.del(path);
}

// ---- versions

VersionRemoteDatasource::VersionRemoteDatasource(HttpClient& client, const Clock& clock)
    : m_client(client)
    , m_clock(clock)
{
}

FileVersion VersionRemoteDatasource::versionFromJson(const QJsonObject& json, const QDateTime& now)
{
    using namespace collaboration_json;
    FileVersion version;
    version.versionNumber = truncatedNumber(json, u"versionNumber", 1);
    version.sizeBytes = truncatedNumber(json, firstPresentKey(json, u"size", u"sizeBytes"), 0);
    version.createdAt = optionalInstant(json, u"createdAt").value_or(now);
    version.createdBy = optionalText(json, firstPresentKey(json, u"createdBy", u"createdByUserId"));
    version.contentHash = optionalText(json, firstPresentKey(json, u"contentHash", u"etag"));
    version.pinned = flag(json, u"pinned", false);
    return version;
}

QCoro::Task<QList<FileVersion>> VersionRemoteDatasource::list(QString driveId, QString itemId)
{
    const QString path = ApiRoutes::versions(driveId, itemId);
    QueryParams query;
    query.add(QStringLiteral("size"), QString::number(kPageSize));
    const HttpResponse answered = co_await m_client.get(path, query);
    // Read once, after the answer has arrived, so the undated versions of one list share a single
    // time.
    const QDateTime now = m_clock.nowUtc().toLocalTime();
    const QJsonObject body = collaboration_json::bodyObject(answered.data);
    // Unlike in the comment and tag lists, one unreadable version does not end the load. The
    // lambda can hold `now` by reference because the list is fully built before this statement
    // ends.
    QList<FileVersion> versions = collaboration_lists::readableData(
        body, "version", kPageSize, [&now](const QJsonObject& element) { return versionFromJson(element, now); });
    co_return versions;
}

// Pin and unpin share one path and differ in the verb: PUT sets the pin, DELETE clears it.
QCoro::Task<> VersionRemoteDatasource::pin(QString driveId, QString itemId, qint64 versionNumber)
{
    const QString path = ApiRoutes::versionPin(driveId, itemId, versionNumber);
    co_await m_client.put(path);
}

QCoro::Task<> VersionRemoteDatasource::unpin(QString driveId, QString itemId, qint64 versionNumber)
{
    const QString path = ApiRoutes::versionPin(driveId, itemId, versionNumber);
    co_await m_client.del(path);
}

QCoro::Task<> VersionRemoteDatasource::restore(QString driveId, QString itemId, qint64 versionNumber)
{
    const QString path = ApiRoutes::versionRestore(driveId, itemId, versionNumber);
    co_await m_client.post(path);
}

// The sink stays the caller's: it must remain open and alive until the task ends, because the
// request works on the bare pointer.
QCoro::Task<> VersionRemoteDatasource::fetchVersionContent(
    QString driveId, QString itemId, qint64 versionNumber, QIODevice* sink)
{
    const QString path = ApiRoutes::versionContent(driveId, itemId, versionNumber);
    RequestOptions options;
    options.responseType = ResponseType::Stream;
    options.responseSink = sink;
    QCoro::Task<HttpResponse> exchange = m_client.get(path, {}, std::move(options));
    // Awaited for its end and its exceptions; the bytes go to the sink, so the response itself is
    // dropped.
    const HttpResponse response = co_await std::move(exchange);
    Q_UNUSED(response);
}

} // namespace korvane
