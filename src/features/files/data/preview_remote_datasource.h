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

// What the service renders for an item: a preview image, the pages of a document as
// images and their count, the raw content of a small file and the preview states of
// many items at once. One client for the browser's thumbnails and the in-app viewers.
// Identifiers are percent-encoded as single path segments.
class PreviewRemoteDatasource {
public:
    // A preview image is a few hundred kilobytes; an answer larger than this is no
    // preview and its reading stops at the cap.
    static constexpr qint64 kMaxPreviewBytes = 20LL * 1024 * 1024;

    explicit PreviewRemoteDatasource(HttpClient& client, qint64 maxPreviewBytes = kMaxPreviewBytes);
    virtual ~PreviewRemoteDatasource() = default;

    // Never throws for an error of the HTTP client: a status of 500 or more, a time-out
    // or a lost connection give a transient PreviewUnavailable; any status below 500
    // counts as an answer, and so does an image past the size cap (not transient).
    QCoro::Task<PreviewFetch> fetchPreview(
        QString driveId, QString itemId, PreviewSize size, std::optional<QString> cacheBuster = std::nullopt);
    // Asks the service to generate the missing previews as well ("generate": true).
    QCoro::Task<QHash<QString, BatchPreviewItemState>> fetchBatchPreviewStatus(
        QString driveId, QStringList itemIds, PreviewSize size);
    // The whole file; an absent body gives empty bytes. Throws a Failure, also when the
    // body would exceed maxBytes.
    QCoro::Task<QByteArray> getFileContentBytes(
        QString driveId, QString itemId, std::optional<qint64> maxBytes = std::nullopt);
    // One page of a document rendered at the large size, counted from 0. The version
    // text changes with the content, so a changed document never gets an older
    // rendering. An absent body gives empty bytes; throws a Failure, also past maxBytes.
    QCoro::Task<QByteArray> fetchPdfPageBytes(QString driveId, QString itemId, int page, QString version,
        std::optional<qint64> maxBytes = kMaxPageBytes);
    // The number of rendered pages; 0 when the answer has none. Throws a Failure.
    QCoro::Task<int> fetchPdfPageCount(QString driveId, QString itemId);

    // A rendered page is an image of a few megabytes at most; past this the answer is
    // not a page and its reading stops.
    static constexpr qint64 kMaxPageBytes = 32LL * 1024 * 1024;

private:
    HttpClient& m_client;
    qint64 m_maxPreviewBytes;
};

} // namespace korvane
