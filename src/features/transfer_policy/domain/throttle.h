#pragma once

#include <QByteArray>
#include <functional>

namespace korvane {

class TokenBucket;

// Takes one chunk of a body; false stops the transfer (the chunk could not be kept).
using ChunkHandler = std::function<bool(const QByteArray& chunk)>;

// The throttled form of a chunk handler: every chunk reaches next in order and
// unchanged, a non-empty one once the bucket has let its length through. The bucket
// must outlive the returned handler.
ChunkHandler throttle(ChunkHandler next, TokenBucket& bucket);

} // namespace korvane
