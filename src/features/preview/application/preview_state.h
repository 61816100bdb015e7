/*
 * Defines the states a preview can be in, as plain structs joined in one variant, so that exactly
 * one holds at a time. Each struct can be compared, which lets two states be checked for equality
 * as whole values.
 */
#pragma once

#include "features/files/data/preview_types.h"
#include "features/preview/domain/preview_kind.h"
#include "shared_models/failure.h"

#include <QByteArray>
#include <variant>

namespace korvane {

struct PreviewInitial {
    bool operator==(const PreviewInitial&) const = default;
};
struct PreviewLoading {
    bool operator==(const PreviewLoading&) const = default;
};
// Equal by byte count, kind and size: the same rendering again is not news.
struct PreviewReady {
    QByteArray bytes;
    PreviewKind kind = PreviewKind::none;
    PreviewSize size = PreviewSize::medium;
    bool operator==(const PreviewReady& other) const
    {
        // Only the length of the bytes is compared, not their content, so the check costs the same
        // for an image of any size.
        return bytes.size() == other.bytes.size() && kind == other.kind && size == other.size;
    }
};
struct PreviewUnsupported {
    bool operator==(const PreviewUnsupported&) const = default;
};
struct PreviewTooLarge {
    qint64 sizeBytes = 0;
    // Carried with the state so that a view can name the limit next to the file's size.
    qint64 limit = kSvgPreviewMaxBytes;
    bool operator==(const PreviewTooLarge&) const = default;
};
struct PreviewError {
    Failure failure;
    bool operator==(const PreviewError&) const = default;
};

using PreviewState
    = std::variant<PreviewInitial, PreviewLoading, PreviewReady, PreviewUnsupported, PreviewTooLarge, PreviewError>;

} // namespace korvane
