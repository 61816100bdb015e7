#pragma once

#include "embedder/plugin_registrar_c.h"

namespace korvane::embedder {

class EngineMessenger;

// The host's registrar for one plug-in library: hands out the C handle the library's export takes,
// and tells the library when the registrar goes away, which destroys the library's plug-ins.
class EngineRegistrar {
public:
    explicit EngineRegistrar(EngineMessenger& messenger, void* platform = nullptr);
    ~EngineRegistrar();
    EngineRegistrar(const EngineRegistrar&) = delete;
    EngineRegistrar& operator=(const EngineRegistrar&) = delete;

    KorvanePluginRegistrarRef handle() { return &m_handle; }

private:
    static void send(void* engine, const char* channel, const uint8_t* message, size_t size, KorvaneReplyCallback reply,
        void* replyUserData);
    static void sendResponse(void* engine, KorvaneMessageResponseHandle* response, const uint8_t* data, size_t size);
    static void setMessageCallback(void* engine, const char* channel, KorvaneMessageCallback callback, void* userData);
    static void setDestructionHandler(void* engine, KorvaneRegistrarDestroyedCallback handler);

    EngineMessenger& m_messenger;
    KorvanePluginRegistrar m_handle;
    KorvaneRegistrarDestroyedCallback m_destroyed = nullptr;
};

} // namespace korvane::embedder
