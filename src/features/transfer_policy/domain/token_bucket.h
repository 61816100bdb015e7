#pragma once

#include <QtGlobal>

namespace korvane {

// The transfer rate limit shared by every download. None is configured (rate and
// capacity 0), so consume() lets any amount through at once.
class TokenBucket {
public:
    static constexpr qint64 kRateBytesPerSecond = 0;
    static constexpr qint64 kCapacityBytes = 0;

    virtual ~TokenBucket() = default;
    // Takes the bytes from the bucket, waiting while it is empty; with no limit it
    // returns at once.
    virtual void consume(qint64 bytes);
};

} // namespace korvane
