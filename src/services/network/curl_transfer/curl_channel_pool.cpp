#include "services/network/curl_transfer/curl_channel_pool.h"

namespace korvane::detail {

ChannelPool& channelPool()
{
    // Never destroyed: at exit libssl may already be torn down, and the system closes the
    // sockets anyway.
    static ChannelPool* const pool = new ChannelPool;
    return *pool;
}

} // namespace korvane::detail
