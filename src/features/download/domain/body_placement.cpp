/*
 * Chooses where a body goes by comparing the answer's head with what the partial file already
 * holds. Only a 206 has its range checked; any other status is taken as the whole content, written
 * from byte 0.
 */
#include "features/download/domain/body_placement.h"

#include "features/download/data/download_stream_response.h"
#include "features/download/domain/content_range.h"
#include "features/download/domain/entity_tag.h"

namespace korvane {

namespace {

// The range runs from `first` to the end of the content, and the body holds exactly it.
std::optional<qint64> completeLengthFrom(const DownloadStreamResponse& head, qint64 first)
{
    const std::optional<ContentRange> range
        = head.contentRange ? ContentRange::parse(*head.contentRange) : std::nullopt;
    if (!range || range->first != first || !range->completeLength || range->last + 1 != *range->completeLength)
        return std::nullopt;
    // For 500-999 the length must be 500; an absent length is accepted.
    if (head.contentLength && *head.contentLength != range->length())
        return std::nullopt;
    return range->completeLength;
}

} // namespace

BodyPlacement BodyPlacement::decide(
    qint64 offset, const std::optional<QString>& partialTag, const DownloadStreamResponse& head)
{
    if (head.statusCode != 206)
        return { Kind::FromStart, head.contentLength };
    if (offset > 0) {
        const std::optional<qint64> total = completeLengthFrom(head, offset);
        // Both tags must match, or bytes of two different versions could be joined in one file.
        if (!total || !strongEntityTagsMatch(head.etag, partialTag))
            return { Kind::Restart, std::nullopt };
        return { Kind::Append, total };
    }
    // Nothing to continue, so a partial answer is usable only if it spans everything, such as
    // "bytes 0-999/1000".
    const std::optional<qint64> total = completeLengthFrom(head, 0);
    if (!total)
        return { Kind::Refuse, std::nullopt };
    return { Kind::FromStart, total };
}

} // namespace korvane
