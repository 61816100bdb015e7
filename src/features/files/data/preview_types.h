#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>

namespace korvane {

// The service's preview variants; on the wire "SMALL", "MEDIUM", "LARGE".
enum class PreviewSize { small, medium, large };

QString previewSizeWireValue(PreviewSize size);

// A preview state reported by the batch endpoint.
enum class BatchPreviewItemState { ready, pending, generating, unsupported, failed, blocked, none, unavailable };

// The wire value in any case; none for anything else.
std::optional<BatchPreviewItemState> tryParseBatchPreviewItemState(const QString& text);

struct PreviewBytesReady {
    QByteArray bytes;
    bool operator==(const PreviewBytesReady&) const = default;
};
// The service is still producing the variant.
struct PreviewGenerating {
    bool operator==(const PreviewGenerating&) const = default;
};
// No image. Transient when the request failed in transport or with a server error,
// so asking again later may give one.
struct PreviewUnavailable {
    std::optional<int> status;
    bool transient = false;
    bool operator==(const PreviewUnavailable&) const = default;
};

using PreviewFetch = std::variant<PreviewBytesReady, PreviewGenerating, PreviewUnavailable>;

} // namespace korvane
