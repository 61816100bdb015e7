/*
 * Talks to the service on behalf of a visitor who holds a public link. A method turns the link
 * token into a route, adds the item's path as a query or body member, takes its options from
 * publicOptions, then awaits the client and reads the answer. A protected link needs authenticate
 * first: the session token it returns is passed by the caller into the later calls, since nothing
 * is remembered here besides the client. Answers are accepted with or without a "data" wrapper,
 * and folder entries whose names could point elsewhere are dropped before the caller sees them.
 */
#include "features/sharing/data/public_consumer_remote_datasource.h"

#include "core/common/json_reader.h"
#include "core/common/readable_entries.h"
#include "core/common/token_checks.h"
#include "features/sharing/application/sharing_log.h"
#include "services/network/http_client.h"
#include "services/network/multipart_form.h"
#include "services/network/query_params.h"
#include "services/network/redirect_rule.h"
#include "services/network/request_body.h"
#include "services/network/request_options.h"
#include "shared_models/api_routes.h"
#include "shared_models/unreadable_answer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>

namespace korvane {

namespace {

// A credential: the client never lets it follow a redirect to another server.
const QByteArray kPublicSessionHeader = QByteArray(detail::kPublicSessionTokenHeader);

// A visitor's request: anonymous even when a user is signed in, and a 401 is the link's
// answer (a wrong password), never a reason to renew or end the account session.
// A session token that is not a plain token (a line break would add lines to the
// request) is never sent: the request fails as on an unreadable answer instead. An empty
// one is no session.
RequestOptions publicOptions(const std::optional<QString>& session)
{
    // Both extras are set before the session is looked at, so a request without a session is just
    // as anonymous as one with it.
    RequestOptions options;
    options.extras.insert(request_extras::skipAuth, true);
    options.extras.insert(request_extras::noRefreshOn401, true);
    if (session && !session->isEmpty()) {
        // The check comes before the header is built. Since the callers are coroutines, the
        // exception is kept in their task and reaches whoever awaits it, with no request sent.
        if (!isPlainToken(*session))
            throw json::JsonFormatError(QStringLiteral("jeton de session du lien : jeton simple attendu"));
        options.setHeader(kPublicSessionHeader, session->toUtf8());
    }
    return options;
}

// Without a path the parameter is left out altogether, which addresses the link's root. The test
// is on presence, not content: a path that is set but empty is still added.
QueryParams pathQuery(const std::optional<QString>& path)
{
    QueryParams query;
    if (path)
        query.add(QStringLiteral("path"), *path);
    return query;
}

// One file into the folder at `path` (the root when none), as the form holds it.
QCoro::Task<> postUpload(HttpClient& client, QString token, MultipartForm form, std::optional<QString> path,
    std::optional<QString> session)
{
    // The parameters are taken by value because a coroutine may outlive the call that started it;
    // the client is a reference and has to live until the upload ends.
    const QString route = ApiRoutes::publicUpload(token);
    QCoro::Task<HttpResponse> exchange
        = client.post(route, RequestBody::multipart(std::move(form)), pathQuery(path), publicOptions(session));
    // The answer's content is not used, but the await is still needed: it is where a failed upload
    // throws.
    const HttpResponse response = co_await std::move(exchange);
    Q_UNUSED(response);
}

// An entry is then addressed by its folder's path and its name joined with "/": a name
// read as steps of such a path that leads up, or out of the folder, would stand for an
// item outside the folder shown.
bool staysInItsFolder(const QString& name)
{
    // Tested on the whole name first: a null character anywhere refuses it, whatever its steps
    // look like.
    if (name.contains(QChar(0)))
        return false;
    // The split keeps empty parts, and the test below relies on that: "/x" gives "" and "x",
    // "a//b" gives "a", "" and "b", and an empty name gives one empty step, so all three are
    // refused. Steps are compared whole, so "..." and ".hidden" pass, and so does "a/b", which
    // only leads down.
    const QStringList steps = name.split(QLatin1Char('/'));
    return std::none_of(steps.cbegin(), steps.cend(), [](const QString& step) {
        return step.isEmpty() || step == QLatin1String(".") || step == QLatin1String("..");
    });
}

// Finds the record whether or not the service wrapped it: {"data":{"name":"a"}} and {"name":"a"}
// both give an object whose name is "a". When "data" is not an object the whole body is returned,
// and an answer that is no object at all gives an empty one, so callers must expect missing
// members.
QJsonObject publicRecord(const HttpResponse& response)
{
    const QJsonObject body = response.data.toObject();
    const QJsonValue data = body.value(u"data");
    return data.isObject() ? data.toObject() : body;
}

// The "data" list of a list answer; an empty one when "data" is no list.
QJsonArray publicList(const HttpResponse& response)
{
    const QJsonValue data = response.data.toObject().value(u"data");
    return data.isArray() ? data.toArray() : QJsonArray();
}

// The entries of a folder that stay in it, an unreadable one left out.
QList<PublicFolderEntry> folderEntriesOf(const HttpResponse& response)
{
    // Two filters in turn: readableEntries leaves out the records that cannot be read, then the
    // name check leaves out those that would address something outside the folder. The list may
    // therefore be shorter than the one the service sent.
    QList<PublicFolderEntry> entries;
    for (PublicFolderEntry& entry : json::readableEntries(
             publicList(response), lcSharing, "element de dossier public", publicFolderEntryFromJson)) {
        if (staysInItsFolder(entry.name))
            entries.append(std::move(entry));
    }
    return entries;
}

// Adapts the page's callback to the client's. An unknown total arrives as a value below 1 and is
// passed on as 0: -1 becomes 0, while 5000 stays 5000, so the receiver has one value to test
// before dividing.
ProgressCallback progressOf(const PublicProgress& onProgress)
{
    // An empty function must stay empty: wrapped in the lambda it would look set, and calling it
    // would throw std::bad_function_call. The lambda holds its own copy, so the caller's may go
    // away during the transfer.
    if (!onProgress)
        return {};
    return [onProgress](qint64 received, qint64 total) { onProgress(received, total < 1 ? 0 : total); };
}

} // namespace

// The client is kept by reference and must outlive this object.
PublicConsumerRemoteDatasource::PublicConsumerRemoteDatasource(HttpClient& client)
    : m_client(client)
{
}

// Needs no session, so a page can call it before the visitor has given a password.
QCoro::Task<PublicLinkMetadata> PublicConsumerRemoteDatasource::getMetadata(QString token)
{
    const QString route = ApiRoutes::publicAccess(token);
    QCoro::Task<HttpResponse> exchange = m_client.get(route, {}, publicOptions(std::nullopt));
    const HttpResponse response = co_await std::move(exchange);
    PublicLinkMetadata metadata = readingAnswer([&] { return publicLinkMetadataFromJson(publicRecord(response)); });
    co_return metadata;
}

// Trades the link's password for a session token. The password travels in the JSON body, which
// keeps it out of the URL, and no session header is sent, as this call is the one that obtains it.
QCoro::Task<PublicLinkSession> PublicConsumerRemoteDatasource::authenticate(QString token, QString password)
{
    const QString route = ApiRoutes::publicAuth(token);
    RequestBody body = RequestBody::json(QJsonObject { { QStringLiteral("password"), password } });
    QCoro::Task<HttpResponse> exchange = m_client.post(route, std::move(body), {}, publicOptions(std::nullopt));
    const HttpResponse response = co_await std::move(exchange);
    PublicLinkSession session = publicLinkSessionFromJson(publicRecord(response));
    // Refused where it is read, so that no later request of the page can carry it.
    if (!isPlainToken(session.sessionToken))
        throw json::JsonFormatError(QStringLiteral("jeton de session du lien : jeton simple attendu"));
    co_return session;
}

// Sends the path in the query and filters the answer through folderEntriesOf, so a returned name
// can be joined to `path` for the next call.
QCoro::Task<QList<PublicFolderEntry>> PublicConsumerRemoteDatasource::getChildren(
    QString token, std::optional<QString> session, std::optional<QString> path)
{
    const QString route = ApiRoutes::publicChildren(token);
    QCoro::Task<HttpResponse> exchange = m_client.get(route, pathQuery(path), publicOptions(session));
    const HttpResponse response = co_await std::move(exchange);
    QList<PublicFolderEntry> entries = readingAnswer([&] { return folderEntriesOf(response); });
    co_return entries;
}

QCoro::Task<QByteArray> PublicConsumerRemoteDatasource::downloadContent(QString token,
    std::optional<QString> session, std::optional<QString> path, PublicProgress onProgress, qint64 maxBytes)
{
    const QString route = ApiRoutes::publicContent(token);
    // The options have to be complete before the get below, which takes them over by move. The
    // size cap goes to the client with them, so nothing is measured again here.
    RequestOptions options = publicOptions(session);
    options.responseType = ResponseType::Bytes;
    options.maxResponseBytes = maxBytes;
    options.onReceiveProgress = progressOf(onProgress);
    QCoro::Task<HttpResponse> exchange = m_client.get(route, pathQuery(path), std::move(options));
    const HttpResponse response = co_await std::move(exchange);
    // The raw bytes are returned, not the parsed `data` that the JSON calls read.
    co_return response.body;
}

// Same route as downloadContent, but the bytes go to `sink` and no size cap is set. The sink is a
// plain pointer, not owned here, and must stay valid until the task ends; after a failure midway
// it can hold part of the file.
QCoro::Task<> PublicConsumerRemoteDatasource::downloadContentTo(QString token, std::optional<QString> session,
    std::optional<QString> path, QIODevice* sink, PublicProgress onProgress)
{
    const QString route = ApiRoutes::publicContent(token);
    RequestOptions options = publicOptions(session);
    options.responseType = ResponseType::Stream;
    options.responseSink = sink;
    options.onReceiveProgress = progressOf(onProgress);
    QCoro::Task<HttpResponse> exchange = m_client.get(route, pathQuery(path), std::move(options));
    const HttpResponse response = co_await std::move(exchange);
    Q_UNUSED(response);
}

QCoro::Task<QList<PublicComment>> PublicConsumerRemoteDatasource::getComments(
    QString token, std::optional<QString> path, std::optional<QString> session)
{
    const QString route = ApiRoutes::publicComments(token);
    QCoro::Task<HttpResponse> exchange = m_client.get(route, pathQuery(path), publicOptions(session));
    const HttpResponse response = co_await std::move(exchange);
    QList<PublicComment> comments;
    for (const QJsonValue& record : publicList(response)) {
        // Records that are not objects are passed over: a list of a number and an object gives one
        // comment at most.
        if (record.isObject())
            comments.append(publicCommentFromJson(record.toObject()));
    }
    co_return comments;
}

// The item is named in the query and the request body stays empty, unlike moveItem and renameItem,
// which name it in the JSON body.
QCoro::Task<> PublicConsumerRemoteDatasource::deleteItem(QString token, QString path, std::optional<QString> session)
{
    const QString route = ApiRoutes::publicItem(token);
    const std::optional<QString> itemPath = path;
    QCoro::Task<HttpResponse> exchange = m_client.del(route, {}, pathQuery(itemPath), publicOptions(session));
    const HttpResponse response = co_await std::move(exchange);
    Q_UNUSED(response);
}

// Gives the name the service reports for the item after the move, or an empty string when the
// answer has none; the caller then has to keep the name it knew.
QCoro::Task<QString> PublicConsumerRemoteDatasource::moveItem(
    QString token, QString newParentPath, QString path, std::optional<QString> session)
{
    const QString route = ApiRoutes::publicMove(token);
    RequestBody body = RequestBody::json(
        QJsonObject { { QStringLiteral("path"), path }, { QStringLiteral("newParentPath"), newParentPath } });
    QCoro::Task<HttpResponse> exchange = m_client.patch(route, std::move(body), {}, publicOptions(session));
    const HttpResponse response = co_await std::move(exchange);
    const QJsonValue name = publicRecord(response).value(u"name");
    co_return name.isString() ? name.toString() : QString();
}

QCoro::Task<QString> PublicConsumerRemoteDatasource::renameItem(
    QString token, QString newName, QString path, std::optional<QString> session)
{
    const QString route = ApiRoutes::publicRename(token);
    RequestBody body
        = RequestBody::json(QJsonObject { { QStringLiteral("path"), path }, { QStringLiteral("newName"), newName } });
    QCoro::Task<HttpResponse> exchange = m_client.patch(route, std::move(body), {}, publicOptions(session));
    const HttpResponse response = co_await std::move(exchange);
    const QJsonValue name = publicRecord(response).value(u"name");
    // The service's name wins over the one asked for, so the caller shows what was really stored;
    // `newName` stands in when the answer gives no text.
    co_return name.isString() ? name.toString() : newName;
}

QCoro::Task<QString> PublicConsumerRemoteDatasource::createFolder(
    QString token, QString name, std::optional<QString> session, std::optional<QString> parentPath)
{
    const QString route = ApiRoutes::publicFolder(token);
    RequestBody body = RequestBody::json(QJsonObject { { QStringLiteral("name"), name } });
    // The parent goes in the query, as for an upload, so the folder lands where the
    // visitor stands rather than at the link's root.
    QCoro::Task<HttpResponse> exchange
        = m_client.post(route, std::move(body), pathQuery(parentPath), publicOptions(session));
    const HttpResponse response = co_await std::move(exchange);
    const QJsonValue created = publicRecord(response).value(u"name");
    // As for a rename, the name in the answer comes before the one requested.
    co_return created.isString() ? created.toString() : name;
}

// Uses the download route, not the content route of downloadContentTo, with the same rules for the
// sink: not owned, and valid until the task ends.
QCoro::Task<> PublicConsumerRemoteDatasource::downloadFolderZip(QString token, std::optional<QString> path,
    std::optional<QString> session, QIODevice* sink, PublicProgress onProgress)
{
    const QString route = ApiRoutes::publicDownload(token);
    RequestOptions options = publicOptions(session);
    options.responseType = ResponseType::Stream;
    options.responseSink = sink;
    options.onReceiveProgress = progressOf(onProgress);
    QCoro::Task<HttpResponse> exchange = m_client.get(route, pathQuery(path), std::move(options));
    const HttpResponse response = co_await std::move(exchange);
    Q_UNUSED(response);
}

// Sends bytes already in memory. Both upload methods differ in how the form's "file" part is
// filled, then share postUpload for the route, the folder and the session.
QCoro::Task<> PublicConsumerRemoteDatasource::uploadAnonymous(QString token, QByteArray bytes, QString fileName,
    std::optional<QString> path, std::optional<QString> session)
{
    MultipartForm form;
    form.addBytes(QStringLiteral("file"), bytes, fileName);
    QCoro::Task<> upload = postUpload(m_client, token, std::move(form), path, session);
    co_await std::move(upload);
}

QCoro::Task<> PublicConsumerRemoteDatasource::uploadAnonymousFile(QString token, QString filePath, QString fileName,
    std::optional<QString> path, std::optional<QString> session)
{
    MultipartForm form;
    // The name sent is given apart from the disk path, so the uploaded file can be called
    // something else than the local one.
    form.addFile(QStringLiteral("file"), filePath, fileName);
    QCoro::Task<> upload = postUpload(m_client, token, std::move(form), path, session);
    co_await std::move(upload);
}

} // namespace korvane
