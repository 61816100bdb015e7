#pragma once

// The channels content transfers keep between them, so that one transfer after another
// goes over the connection (and the TLS session) the one before left open.
#include <curl/curl.h>

#include <cstddef>
#include <mutex>
#include <vector>

namespace korvane::detail {

struct TransferAttempt;

// A kept connection for the transfers that follow one another: the multi handle holds the
// open connections, the easy handle the TLS sessions to resume. One transfer at a time has
// a channel; the handshake's pin check finds the transfer through it, since the TLS context
// made for a connection outlives the transfer that opened it.
struct Channel {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    TransferAttempt* current = nullptr;
};

// Channels left by ended transfers, the most recently used last. As many as transfers ran
// side by side are kept, at most kKeptChannels; the others close their connections.
class ChannelPool {
public:
    Channel* take()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_idle.empty()) {
                Channel* channel = m_idle.back();
                m_idle.pop_back();
                return channel;
            }
        }
        auto* channel = new Channel;
        channel->multi = curl_multi_init();
        channel->easy = curl_easy_init();
        // Room for the service and a host a redirect leads to.
        curl_multi_setopt(channel->multi, CURLMOPT_MAXCONNECTS, 4L);
        return channel;
    }

    void give(Channel* channel)
    {
        channel->current = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            if (m_idle.size() < kKeptChannels) {
                m_idle.push_back(channel);
                return;
            }
        }
        curl_easy_cleanup(channel->easy);
        curl_multi_cleanup(channel->multi);
        delete channel;
    }

private:
    static constexpr size_t kKeptChannels = 4;
    std::mutex m_mutex;
    std::vector<Channel*> m_idle;
};

ChannelPool& channelPool();

} // namespace korvane::detail
