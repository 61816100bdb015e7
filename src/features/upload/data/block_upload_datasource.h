#pragma once

#include "services/network/cancel_token.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

class HttpClient;

// The REST calls of the block upload. Errors of the HTTP client arrive as Failures.
class BlockUploadDatasource {
public:
    explicit BlockUploadDatasource(HttpClient& client);

    // POST ApiRoutes::blocksCheck(): which of the hashes the service lacks. An answer of an
    // unexpected shape counts as none missing (the finalize call then decides).
    QCoro::Task<QStringList> checkMissing(QStringList hashes);
    // POST ApiRoutes::block(sha256); only a status from 200 to 299 is success.
    QCoro::Task<> putBlock(QString sha256, QByteArray bytes, std::optional<CancelToken> cancel = std::nullopt);
    // POST ApiRoutes::blocksFinalize() with "driveId", "parentId", "name", "mimeType",
    // "totalSize" and "orderedHashes" in that order, and no query: this call has no
    // conflict mode, the service decides what an existing name becomes. The created
    // item's id; FinalizeMissingItemIdException when the answer names none.
    QCoro::Task<QString> finalizeBlocks(QString driveId, QString mimeType, QString name, QStringList orderedHashes,
        QString parentId, qint64 totalSize);

private:
    HttpClient& m_client;
};

} // namespace korvane
