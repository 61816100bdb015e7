#pragma once

#include "features/sharing/domain/public_link_metadata.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;

namespace korvane {

class HttpClient;

// (bytes received so far, total announced by the service or below 1 when none)
using PublicProgress = std::function<void(qint64, qint64)>;

// The anonymous interface of a public link. Requests carry no account token (the bearer
// interceptor leaves paths under ApiRoutes::publicPrefix() alone) and a 401 there is never renewed or
// replayed: it answers the link, not the session. The session token of a protected link
// goes out in "X-Public-Session-Token" only; it and the link token stay out of logs.
// Failures arrive as members of the Failure family; an unreadable answer as
// json::JsonFormatError.
class PublicConsumerRemoteDatasource {
public:
    explicit PublicConsumerRemoteDatasource(HttpClient& client);
    virtual ~PublicConsumerRemoteDatasource() = default;

    QCoro::Task<PublicLinkMetadata> getMetadata(QString token);
    QCoro::Task<PublicLinkSession> authenticate(QString token, QString password);
    // The entries at `path`; one whose name, read as a path, leads up or out of the
    // folder (empty, ".", "..", "../x", "/x", "a//b") is left out.
    QCoro::Task<QList<PublicFolderEntry>> getChildren(
        QString token, std::optional<QString> session, std::optional<QString> path = std::nullopt);
    // The whole file in memory, refused (PayloadTooLargeFailure) beyond `maxBytes`: for
    // previews, never for downloads.
    QCoro::Task<QByteArray> downloadContent(QString token, std::optional<QString> session,
        std::optional<QString> path = std::nullopt, PublicProgress onProgress = {}, qint64 maxBytes = kPreviewCap);
    // The file streamed into `sink` as it arrives (kept open by the caller).
    QCoro::Task<> downloadContentTo(QString token, std::optional<QString> session, std::optional<QString> path,
        QIODevice* sink, PublicProgress onProgress);
    QCoro::Task<QList<PublicComment>> getComments(QString token, std::optional<QString> path,
        std::optional<QString> session);
    QCoro::Task<> deleteItem(QString token, QString path, std::optional<QString> session);
    QCoro::Task<QString> moveItem(QString token, QString newParentPath, QString path, std::optional<QString> session);
    QCoro::Task<QString> renameItem(QString token, QString newName, QString path, std::optional<QString> session);
    // The folder is made inside `parentPath` (the link's root when none).
    QCoro::Task<QString> createFolder(QString token, QString name, std::optional<QString> session,
        std::optional<QString> parentPath = std::nullopt);
    // The folder as a ZIP archive streamed into `sink`.
    QCoro::Task<> downloadFolderZip(QString token, std::optional<QString> path, std::optional<QString> session,
        QIODevice* sink, PublicProgress onProgress = {});
    QCoro::Task<> uploadAnonymous(QString token, QByteArray bytes, QString fileName, std::optional<QString> path,
        std::optional<QString> session);
    // The file is streamed from disk as the request goes out, never held in memory.
    QCoro::Task<> uploadAnonymousFile(QString token, QString filePath, QString fileName, std::optional<QString> path,
        std::optional<QString> session);

    // What a preview may hold in memory.
    static constexpr qint64 kPreviewCap = 20 * 1024 * 1024;

private:
    HttpClient& m_client;
};

} // namespace korvane
