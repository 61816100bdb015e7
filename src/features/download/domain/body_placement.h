#pragma once

#include <QString>
#include <optional>

namespace korvane {

struct DownloadStreamResponse;

// Where the body of a content answer goes, given what the partial file holds.
struct BodyPlacement {
    enum class Kind {
        // A 206 that continues the partial file exactly where it ends, for the same
        // version: appended.
        Append,
        // The whole content: written over the partial file from byte 0.
        FromStart,
        // A 206 that cannot continue the partial file (another range, another or no
        // strong entity tag): the partial file is dropped and the content asked for again
        // from byte 0.
        Restart,
        // A 206 to a request for the whole content that does not carry all of it.
        Refuse,
    };
    Kind kind = Kind::FromStart;
    // The size the finished file must have, when the answer tells it.
    std::optional<qint64> expectedSize;

    // offset: the bytes in the partial file (0: none are kept); partialTag: the strong
    // entity tag of the version they belong to.
    static BodyPlacement decide(
        qint64 offset, const std::optional<QString>& partialTag, const DownloadStreamResponse& head);
};

} // namespace korvane
