#include "features/files/data/files_remote_datasource.h"

#include "core/common/clock.h"
#include "core/common/disk_space.h"
#include "core/common/json_reader.h"
#include "core/common/readable_entries.h"
#include "features/files/data/files_log.h"
#include "services/network/http_client.h"
#include "services/network/invalid_response_error.h"
#include "services/network/query_params.h"
#include "shared_models/api_routes.h"
#include "shared_models/failure.h"
#include "shared_models/unreadable_answer.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QStringList>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>

namespace korvane {

namespace {

const QString kEmptyResponse = QStringLiteral("Reponse vide");

bool isEmptyBody(const HttpResponse& response)
{
    return response.data.isUndefined() || response.data.isNull();
}

// The item of a single-item answer: "data" when it is an object, else the body.
QJsonObject extractObject(const HttpResponse& response)
{
    if (isEmptyBody(response))
        throw InvalidResponseError(kEmptyResponse);
    const QJsonObject body = response.data.toObject();
    const QJsonValue data = body.value(u"data");
    return data.isObject() ? data.toObject() : body;
}

// A paging number, truncated; 1 when absent.
qint64 pagingNumber(const QJsonObject& pagination, QStringView key)
{
    const QJsonValue value = pagination.value(key);
    if (value.isUndefined() || value.isNull())
        return 1;
    // A number beyond 64 bits is no page count; converting it would be undefined.
    const std::optional<qint64> number = json::truncatedInt64(value);
    if (!number)
        throw json::JsonFormatError(QStringLiteral("\"%1\" is not a 64-bit number").arg(key));
    return *number;
}

enum class UnreadableEntries { NameThem, LeaveOut };

// Each entry of the page read, those that cannot be named with their reason.
void readNamingUnreadable(const QJsonArray& list, const Clock& clock, ChildrenPage& page)
{
    for (const QJsonValue& entry : list) {
        QString reason;
        if (entry.isObject()) {
            try {
                page.items.append(DriveItemDto::fromJson(entry.toObject(), clock));
                continue;
            } catch (const json::JsonFormatError& error) {
                reason = error.message();
            }
        } else {
            reason = QStringLiteral("objet attendu");
        }
        const QJsonValue id = entry.toObject().value(u"id");
        page.unreadable.append({ id.isString() ? id.toString() : QString(), reason });
    }
    page.leftOut = page.unreadable.size();
}

// One page of a folder's listing; json::JsonFormatError when it is not one.
ChildrenPage childrenPageOf(const QJsonObject& body, const Clock& clock, UnreadableEntries unreadable)
{
    const QJsonArray list = json::folderEntriesOf(body);

    ChildrenPage result;
    if (unreadable == UnreadableEntries::LeaveOut) {
        json::ReadEntries<DriveItemDto> read = json::readEntries(list, lcFiles, "element de dossier",
            [&clock](const QJsonObject& entry) { return DriveItemDto::fromJson(entry, clock); });
        result.items = std::move(read.readable);
        result.leftOut = read.leftOut;
    } else {
        readNamingUnreadable(list, clock, result);
    }
    // Without a paging block the page is the whole folder, entries left out included.
    result.total = list.size();
    const QJsonValue pagination = body.value(u"pagination");
    if (pagination.isObject()) {
        const QJsonObject paging = pagination.toObject();
        result.hasMore = pagingNumber(paging, u"page") < pagingNumber(paging, u"totalPages");
        const QJsonValue total = paging.value(u"totalElements");
        if (!total.isUndefined() && !total.isNull()) {
            const std::optional<qint64> counted = json::truncatedInt64(total);
            if (!counted)
                throw json::JsonFormatError(QStringLiteral("\"totalElements\" is not a 64-bit number"));
            result.total = *counted;
        }
    }
    return result;
}

QJsonArray idArray(const QStringList& ids)
{
    QJsonArray array;
    for (const QString& id : ids)
        array.append(id);
    return array;
}

// A batch move or copy: the same body and answer at either route. The items moved or
// copied are read, so that an answer of the wrong shape fails the call, and then left:
// the listing reads them anew. An answer without a body did the whole batch.
QCoro::Task<BatchOperationResult> postBatchTransfer(
    HttpClient& client, const Clock* clock, QString path, QStringList itemIds, QString targetParentId)
{
    const QJsonObject body { { QStringLiteral("ids"), idArray(itemIds) },
        { QStringLiteral("targetParentId"), targetParentId } };
    QCoro::Task<HttpResponse> exchange = client.post(path, RequestBody::json(body));
    const HttpResponse response = co_await std::move(exchange);
    const QJsonObject payload = json::unwrapDataObjectOrEmpty(response.data);
    for (const QJsonValue& entry : readBatchList(payload, u"succeeded")) {
        if (!entry.isObject())
            continue;
        const DriveItem done = DriveItemDto::fromJson(entry.toObject(), *clock).toDomain(*clock);
        Q_UNUSED(done);
    }
    co_return BatchOperationResult::fromJson(payload);
}

} // namespace

FilesRemoteDatasource::FilesRemoteDatasource(HttpClient& client)
    : FilesRemoteDatasource(client, SystemClock::instance())
{
}

FilesRemoteDatasource::FilesRemoteDatasource(HttpClient& client, const Clock& clock)
    : m_client(client)
    , m_clock(clock)
{
}

QCoro::Task<ChildrenPage> FilesRemoteDatasource::listChildren(QString driveId, QString itemId, int page, int size)
{
    QCoro::Task<ChildrenPage> listing = listChildrenPage(driveId, itemId, page, size, false);
    ChildrenPage result = co_await std::move(listing);
    co_return result;
}

QCoro::Task<ChildrenPage> FilesRemoteDatasource::listReadableChildren(
    QString driveId, QString itemId, int page, int size)
{
    QCoro::Task<ChildrenPage> listing = listChildrenPage(driveId, itemId, page, size, true);
    ChildrenPage result = co_await std::move(listing);
    co_return result;
}

QCoro::Task<ChildrenPage> FilesRemoteDatasource::listChildrenPage(
    QString driveId, QString itemId, int page, int size, bool leaveOutUnreadable)
{
    QueryParams query;
    query.add(QStringLiteral("page"), QString::number(page));
    query.add(QStringLiteral("size"), QString::number(size));
    const QString path = ApiRoutes::itemChildren(driveId, itemId);
    const HttpResponse response = co_await m_client.get(path, query);
    if (isEmptyBody(response))
        throw InvalidResponseError(kEmptyResponse);
    const UnreadableEntries unreadable = leaveOutUnreadable ? UnreadableEntries::LeaveOut : UnreadableEntries::NameThem;
    ChildrenPage result = readingAnswer([&] { return childrenPageOf(response.data.toObject(), m_clock, unreadable); });
    co_return result;
}

QCoro::Task<DriveItemDto> FilesRemoteDatasource::getItem(QString driveId, QString itemId)
{
    const QString path = ApiRoutes::item(driveId, itemId);
    const HttpResponse response = co_await m_client.get(path);
    DriveItemDto item = readingAnswer([&] { return DriveItemDto::fromJson(extractObject(response), m_clock); });
    co_return item;
}

QCoro::Task<DriveItemDto> FilesRemoteDatasource::getRoot(QString driveId)
{
    const QString path = ApiRoutes::driveRoot(driveId);
    const HttpResponse response = co_await m_client.get(path);
    DriveItemDto item = readingAnswer([&] { return DriveItemDto::fromJson(extractObject(response), m_clock); });
    co_return item;
}

QCoro::Task<DriveItemDto> FilesRemoteDatasource::createFolder(QString driveId, QString name, QString parentId)
{
    const QString path = ApiRoutes::itemChildren(driveId, parentId);
    const QJsonObject body { { QStringLiteral("name"), name }, { QStringLiteral("type"), QStringLiteral("FOLDER") } };
    QCoro::Task<HttpResponse> exchange = m_client.post(path, RequestBody::json(body));
    const HttpResponse response = co_await std::move(exchange);
    co_return DriveItemDto::fromJson(extractObject(response), m_clock);
}

QCoro::Task<DriveItemDto> FilesRemoteDatasource::patchItem(
    QString driveId, QString itemId, std::optional<QString> newName, std::optional<QString> newParentId)
{
    QJsonObject body;
    if (newName)
        body.insert(QStringLiteral("name"), *newName);
    if (newParentId)
        body.insert(QStringLiteral("parentId"), *newParentId);
    const QString path = ApiRoutes::item(driveId, itemId);
    QCoro::Task<HttpResponse> exchange = m_client.patch(path, RequestBody::json(body));
    const HttpResponse response = co_await std::move(exchange);
    co_return DriveItemDto::fromJson(extractObject(response), m_clock);
}

QCoro::Task<> FilesRemoteDatasource::deleteItem(QString driveId, QString itemId)
{
    const QString path = ApiRoutes::item(driveId, itemId);
    const HttpResponse response = co_await m_client.del(path);
    Q_UNUSED(response);
}

QCoro::Task<DriveItemDto> FilesRemoteDatasource::copyItem(
    QString driveId, QString sourceItemId, std::optional<QString> newName, QString parentId)
{
    QJsonObject body { { QStringLiteral("parentId"), parentId } };
    if (newName)
        body.insert(QStringLiteral("newName"), *newName);
    const QString path = ApiRoutes::itemCopy(driveId, sourceItemId);
    QCoro::Task<HttpResponse> exchange = m_client.post(path, RequestBody::json(body));
    const HttpResponse response = co_await std::move(exchange);
    co_return DriveItemDto::fromJson(extractObject(response), m_clock);
}

QCoro::Task<DriveItemDto> FilesRemoteDatasource::updateContent(
    QString driveId, QString localFilePath, QString itemId, std::optional<QString> contentType)
{
    const QString path = ApiRoutes::itemContent(driveId, itemId);
    // Streamed from the file as it is sent, so a large file is never held in memory; the
    // look first gives an unreadable file its own error rather than a failed request.
    QFile file(localFilePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read the local file: " + file.errorString().toStdString());
    file.close();
    const QByteArray type = contentType ? contentType->toUtf8() : QByteArrayLiteral("application/octet-stream");
    RequestBody body = RequestBody::file(localFilePath, type);
    const HttpResponse response = co_await m_client.put(path, std::move(body));
    co_return DriveItemDto::fromJson(extractObject(response), m_clock);
}

namespace {

// The first byte of a "Content-Range: bytes START-END/TOTAL" header; none when absent or
// not of that form.
std::optional<qint64> contentRangeStart(const QHash<QString, QStringList>& headers)
{
    const QStringList values = headers.value(QStringLiteral("content-range"));
    if (values.isEmpty())
        return std::nullopt;
    const QString value = values.first().trimmed();
    if (!value.startsWith(QLatin1String("bytes ")))
        return std::nullopt;
    const qsizetype dash = value.indexOf(QLatin1Char('-'), 6);
    if (dash < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 start = value.mid(6, dash - 6).trimmed().toLongLong(&ok);
    return ok && start >= 0 ? std::optional<qint64>(start) : std::nullopt;
}

// The file a content answer is written to, keeping the error number of the write the disk
// refused. Qt keeps none for a write the disk took in part (the body's batch is then
// short, with no error), and tells a full quota (EDQUOT) only as a write error.
// Unbuffered, so that every write of the body reaches the disk here and not in close().
class BodyFile final : public QFile {
public:
    using QFile::QFile;

    // The disk refused a write for want of room: the disk is full or the user's quota is.
    bool outOfRoom() const { return m_writeErrno == ENOSPC || m_writeErrno == EDQUOT; }
    int writeErrno() const { return m_writeErrno; }

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        errno = 0;
        const qint64 written = QFile::writeData(data, size);
        if (written < size && m_writeErrno == 0)
            m_writeErrno = errno != 0 ? errno : EIO;
        return written;
    }

private:
    int m_writeErrno = 0;
};

// The body goes to the file as it arrives: a file is never held whole in memory. True
// once the body is in the file; false when the answer was a part that cannot continue
// what the file holds (the file is left as it was, nothing written to it).
QCoro::Task<bool> fetchContentInto(
    HttpClient& client, QString path, QString targetPath, std::optional<CancelToken> cancel)
{
    const qint64 have = QFile::exists(targetPath) ? QFileInfo(targetPath).size() : 0;
    BodyFile file(targetPath);
    RequestOptions options;
    options.responseType = ResponseType::Stream;
    options.responseSink = &file;
    options.cancelToken = std::move(cancel);
    // Opened once the answer is known: a service that ignores the range answers the
    // whole file with 200, which is written from the start rather than appended. A part
    // that does not say where it starts, or does not start where the partial file ends
    // (or a part where the whole was asked), would assemble a wrong file: it is refused.
    bool misplacedPart = false;
    options.onStreamHeaders = [&file, &misplacedPart, have](int status, const QHash<QString, QStringList>& headers) {
        const bool append = have >= 1 && status == 206;
        if (status == 206) {
            const std::optional<qint64> start = contentRangeStart(headers);
            if (have < 1 || !start || *start != have) {
                misplacedPart = true;
                return false;
            }
        }
        return file.open(
            (append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate) | QIODevice::Unbuffered);
    };
    if (have >= 1)
        options.setHeader(QByteArrayLiteral("Range"), "bytes=" + QByteArray::number(have) + '-');
    std::exception_ptr error;
    try {
        QCoro::Task<HttpResponse> exchange = client.get(path, {}, options);
        const HttpResponse response = co_await std::move(exchange);
        Q_UNUSED(response);
    } catch (...) {
        error = std::current_exception();
    }
    // Read before close(), which forgets an earlier write error once it closes cleanly.
    QFileDevice::FileError localFailure = file.error();
    QString localError = localFailure != QFileDevice::NoError ? file.errorString() : QString();
    file.close();
    if (localError.isEmpty() && file.error() != QFileDevice::NoError) {
        localFailure = file.error();
        localError = file.errorString();
    }
    if (localError.isEmpty() && file.writeErrno() != 0)
        localError = QString::fromLocal8Bit(std::strerror(file.writeErrno()));
    // Only the write's own error tells a full disk: a transfer cut by the network onto a
    // disk with little room left is a cut transfer, tried again, not a disk to wait for.
    if (file.outOfRoom() || localFailure == QFileDevice::ResourceError)
        throw DiskFullError("No space left on the disk: " + localError.toStdString());
    if (!localError.isEmpty())
        throw std::runtime_error("Cannot write the local file: " + localError.toStdString());
    if (misplacedPart)
        co_return false;
    if (error)
        std::rethrow_exception(error);
    co_return true;
}

} // namespace

QCoro::Task<QString> FilesRemoteDatasource::downloadContent(
    QString targetPath, QString driveId, QString itemId, std::optional<CancelToken> cancel)
{
    const QString path = ApiRoutes::itemContent(driveId, itemId);
    const bool resuming = QFile::exists(targetPath) && QFileInfo(targetPath).size() >= 1;
    QCoro::Task<bool> fetching = fetchContentInto(m_client, path, targetPath, cancel);
    bool placed = co_await std::move(fetching);
    if (!placed && resuming) {
        // The part cannot continue the partial file: the bytes held there are dropped and
        // the whole content asked for from its first byte, as a fresh download.
        qCInfo(lcFiles) << "reprise refusee, telechargement repris depuis le debut:" << itemId;
        QFile::remove(targetPath);
        QCoro::Task<bool> again = fetchContentInto(m_client, path, targetPath, cancel);
        placed = co_await std::move(again);
    }
    if (!placed) {
        // Dropped too, so that the next attempt starts from byte 0.
        QFile::remove(targetPath);
        throw std::runtime_error("The service answered a part that does not continue the partial file");
    }
    co_return targetPath;
}

QCoro::Task<DriveItemDto> FilesRemoteDatasource::createShortcut(
    QString driveId, QString name, QString parentId, QString targetItemId)
{
    const QString path = ApiRoutes::itemShortcuts(driveId, parentId);
    QueryParams query;
    query.add(QStringLiteral("onConflict"), QStringLiteral("rename"));
    const QJsonObject body { { QStringLiteral("name"), name }, { QStringLiteral("targetItemId"), targetItemId } };
    QCoro::Task<HttpResponse> exchange = m_client.post(path, RequestBody::json(body), query);
    const HttpResponse response = co_await std::move(exchange);
    co_return DriveItemDto::fromJson(extractObject(response), m_clock);
}

QCoro::Task<> FilesRemoteDatasource::downloadSelectionZip(
    QString driveId, QString archiveName, QStringList itemIds, QIODevice* sink)
{
    const QString path = ApiRoutes::driveZip(driveId);
    QueryParams query;
    query.add(QStringLiteral("items"), itemIds.join(QLatin1Char(',')));
    query.add(QStringLiteral("name"), archiveName);
    RequestOptions options;
    options.responseType = ResponseType::Stream;
    options.responseSink = sink;
    const HttpResponse response = co_await m_client.get(path, query, options);
    Q_UNUSED(response);
}

QCoro::Task<BatchDeleteResult> FilesRemoteDatasource::batchDelete(QString driveId, QStringList itemIds)
{
    const QString path = ApiRoutes::itemsBatchDelete(driveId);
    const QJsonObject body { { QStringLiteral("ids"), idArray(itemIds) } };
    QCoro::Task<HttpResponse> exchange = m_client.post(path, RequestBody::json(body));
    const HttpResponse response = co_await std::move(exchange);
    co_return BatchDeleteResult::fromJson(json::unwrapDataObjectOrEmpty(response.data));
}

QCoro::Task<BatchOperationResult> FilesRemoteDatasource::batchMove(
    QString driveId, QStringList itemIds, QString targetParentId)
{
    QCoro::Task<BatchOperationResult> call
        = postBatchTransfer(m_client, &m_clock, ApiRoutes::itemsBatchMove(driveId), itemIds, targetParentId);
    BatchOperationResult result = co_await std::move(call);
    co_return result;
}

QCoro::Task<BatchOperationResult> FilesRemoteDatasource::batchCopy(
    QString driveId, QStringList itemIds, QString targetParentId)
{
    QCoro::Task<BatchOperationResult> call
        = postBatchTransfer(m_client, &m_clock, ApiRoutes::itemsBatchCopy(driveId), itemIds, targetParentId);
    BatchOperationResult result = co_await std::move(call);
    co_return result;
}

QCoro::Task<DriveItemDto> FilesRemoteDatasource::createBlankDocument(
    QString driveId, QString name, QString parentId, BlankDocumentType type)
{
    const QString path = ApiRoutes::itemDocuments(driveId, parentId);
    const QJsonObject body { { QStringLiteral("name"), name },
        { QStringLiteral("type"), blankDocumentWireValue(type) } };
    QCoro::Task<HttpResponse> exchange = m_client.post(path, RequestBody::json(body));
    const HttpResponse response = co_await std::move(exchange);
    co_return DriveItemDto::fromJson(extractObject(response), m_clock);
}

QCoro::Task<PermalinkTarget> FilesRemoteDatasource::resolvePermalink(QString token)
{
    const QString path = ApiRoutes::permalink(token);
    RequestOptions options;
    options.followRedirects = false;
    QCoro::Task<HttpResponse> exchange = m_client.get(path, {}, options);
    const HttpResponse response = co_await std::move(exchange);
    if (response.status != 302) {
        // Only the redirect answers the question; anything else is the service's error.
        throw ServerFailure(QStringLiteral("Erreur HTTP %1").arg(response.status), response.status);
    }
    const QString location = response.header(u"location").value_or(QString());
    const QStringList segments = QUrl(location).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const qsizetype drives = segments.indexOf(QStringLiteral("drives"));
    const qsizetype items = segments.indexOf(QStringLiteral("items"));
    if (drives < 0 || items < 0 || drives + 1 >= segments.size() || items + 1 >= segments.size())
        throw InvalidResponseError(QStringLiteral("Location de permalien illisible : ") + location);
    co_return PermalinkTarget { segments.at(drives + 1), segments.at(items + 1) };
}

} // namespace korvane
