#pragma once

#include "features/files/data/preview_types.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

class HttpClient;

// What the service renders for an item, as far as the file browser's thumbnails need
// it: a preview image, the raw content of a small file and the preview states of many
// items at once. Identifiers are percent-encoded as single path segments.
class PreviewRemoteDatasource {
public:
    explicit PreviewRemoteDatasource(HttpClient& client);
    virtual ~PreviewRemoteDatasource() = default;

    // Never throws for an error of the HTTP client: a status of 500 or more, a time-out
    // or a lost connection give a transient PreviewUnavailable; any status below 500
    // counts as an answer.
    QCoro::Task<PreviewFetch> fetchPreview(
        QString driveId, QString itemId, PreviewSize size, std::optional<QString> cacheBuster = std::nullopt);
    // Asks the service to generate the missing previews as well ("generate": true).
    QCoro::Task<QHash<QString, BatchPreviewItemState>> fetchBatchPreviewStatus(
        QString driveId, QStringList itemIds, PreviewSize size);
    // The whole file; an absent body gives empty bytes. Throws a Failure, also when the
    // body would exceed maxBytes.
    QCoro::Task<QByteArray> getFileContentBytes(
        QString driveId, QString itemId, std::optional<qint64> maxBytes = std::nullopt);

private:
    HttpClient& m_client;
};

} // namespace korvane
