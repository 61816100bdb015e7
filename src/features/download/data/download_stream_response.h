#pragma once

#include <QString>
#include <optional>

namespace korvane {

// The head of an answer to a content request, as the download manager reads it.
struct DownloadStreamResponse {
    int statusCode = 0; // 0 when there was no answer
    std::optional<QString> etag; // first trimmed non-empty "etag"
    std::optional<qint64> contentLength; // "content-length" when it is a number
    std::optional<QString> contentRange; // "content-range" as sent
    bool chunked = false; // "transfer-encoding" names chunked
};

} // namespace korvane
