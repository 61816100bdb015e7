#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace korvane::embedder {

using BinaryReply = std::function<void(const std::uint8_t* reply, std::size_t size)>;
using BinaryMessageHandler = std::function<void(const std::uint8_t* message, std::size_t size, BinaryReply reply)>;

// Named channels carrying encoded messages between the application and the plug-ins. Used on the
// platform thread only.
class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;

    // Sends to the handler at the other end of `channel`; `reply` (optional) receives its answer,
    // empty when nobody handles the channel.
    virtual void send(const std::string& channel, const std::uint8_t* message, std::size_t size,
        BinaryReply reply = nullptr) const = 0;
    // An empty handler removes the channel's handler.
    virtual void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

} // namespace korvane::embedder
