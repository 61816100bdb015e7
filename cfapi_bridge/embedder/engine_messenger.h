#pragma once

#include "embedder/binary_messenger.h"
#include "embedder/plugin_registrar_c.h"

#include <map>
#include <memory>
#include <string>

namespace korvane::embedder {

// The toolkit's side of the channels, as a host program holds it: as a BinaryMessenger it is the
// application's end; the plug-in's end is reached through the C registrar (EngineRegistrar).
// Messages are delivered at once on the calling thread, which must be the platform thread.
class EngineMessenger : public BinaryMessenger {
public:
    EngineMessenger();
    ~EngineMessenger() override;
    EngineMessenger(const EngineMessenger&) = delete;
    EngineMessenger& operator=(const EngineMessenger&) = delete;

    // The application's end.
    void send(const std::string& channel, const std::uint8_t* message, std::size_t size,
        BinaryReply reply = nullptr) const override;
    void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override;

    // The plug-in's end, behind the C functions of the registrar.
    void sendFromPlugin(const char* channel, const std::uint8_t* message, std::size_t size, KorvaneReplyCallback reply,
        void* replyUserData);
    void setPluginCallback(const char* channel, KorvaneMessageCallback callback, void* userData);
    void respond(KorvaneMessageResponseHandle* response, const std::uint8_t* data, std::size_t size);

    bool pluginHandles(const std::string& channel) const { return m_pluginCallbacks.count(channel) > 0; }
    std::size_t pendingResponses() const { return m_pending.size(); }

private:
    struct PluginCallback {
        KorvaneMessageCallback callback;
        void* userData;
    };

    std::map<std::string, BinaryMessageHandler> m_applicationHandlers;
    std::map<std::string, PluginCallback> m_pluginCallbacks;
    // Answers the plug-in still owes; an unknown or already used handle is ignored.
    mutable std::map<KorvaneMessageResponseHandle*, std::unique_ptr<KorvaneMessageResponseHandle>> m_pending;
};

} // namespace korvane::embedder
