/*
 * Wraps a chunk handler so that the bucket is charged before the chunk is passed on.
 */
#include "features/transfer_policy/domain/throttle.h"

#include "features/transfer_policy/domain/token_bucket.h"

namespace korvane {

ChunkHandler throttle(ChunkHandler next, TokenBucket& bucket)
{
    return [next = std::move(next), &bucket](const QByteArray& chunk) {
        if (!chunk.isEmpty())
            bucket.consume(chunk.size());
        // The handler's own result is returned, so its false still stops the transfer.
        return next(chunk);
    };
}

} // namespace korvane
