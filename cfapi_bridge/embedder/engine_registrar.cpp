/*
 * Presents an EngineMessenger to C code as a table of function pointers. The handle's engine field
 * holds this object; the static functions cast it back, then forward to the messenger or store the
 * destruction handler. The messenger is held by reference, so it must outlive the registrar.
 */
#include "embedder/engine_registrar.h"

#include "embedder/engine_messenger.h"

namespace korvane::embedder {

EngineRegistrar::EngineRegistrar(EngineMessenger& messenger, void* platform)
    : m_messenger(messenger)
    , m_handle { sizeof(KorvanePluginRegistrar), this, &EngineRegistrar::send, &EngineRegistrar::sendResponse,
        &EngineRegistrar::setMessageCallback, &EngineRegistrar::setDestructionHandler, platform }
{
}

EngineRegistrar::~EngineRegistrar()
{
    // Members still exist while this body runs, so plug-ins torn down by the handler can still
    // send and unregister through m_handle.
    if (auto destroyed = m_destroyed) {
        m_destroyed = nullptr;
        destroyed(&m_handle);
    }
}

void EngineRegistrar::send(void* engine, const char* channel, const uint8_t* message, size_t size,
    KorvaneReplyCallback reply, void* replyUserData)
{
    static_cast<EngineRegistrar*>(engine)->m_messenger.sendFromPlugin(channel, message, size, reply, replyUserData);
}

void EngineRegistrar::sendResponse(
    void* engine, KorvaneMessageResponseHandle* response, const uint8_t* data, size_t size)
{
    static_cast<EngineRegistrar*>(engine)->m_messenger.respond(response, data, size);
}

void EngineRegistrar::setMessageCallback(
    void* engine, const char* channel, KorvaneMessageCallback callback, void* userData)
{
    static_cast<EngineRegistrar*>(engine)->m_messenger.setPluginCallback(channel, callback, userData);
}

void EngineRegistrar::setDestructionHandler(void* engine, KorvaneRegistrarDestroyedCallback handler)
{
    static_cast<EngineRegistrar*>(engine)->m_destroyed = handler;
}

} // namespace korvane::embedder
