/*
 * Carries C++ handlers and reply callbacks across a C interface that takes a function pointer and
 * a user-data pointer. Incoming messages reach messageTrampoline, which finds the handler through
 * its HandlerEntry; answers to sent messages reach replyTrampoline. m_handlers owns the entries,
 * so each must stay there while its address is registered.
 */
#include "embedder/c_api_binary_messenger.h"

namespace korvane::embedder {

namespace {

void messageTrampoline(
    const std::uint8_t* message, std::size_t size, KorvaneMessageResponseHandle* response, void* userData)
{
    auto* entry = static_cast<CApiBinaryMessenger::HandlerEntry*>(userData);
    // The reply may run after the entry is gone, so the lambda captures its own copy of this
    // pointer.
    KorvanePluginRegistrarRef registrar = entry->registrar;
    entry->handler(message, size, [registrar, response](const std::uint8_t* data, std::size_t replySize) {
        registrar->sendResponse(registrar->engine, response, data, replySize);
    });
}

void replyTrampoline(const std::uint8_t* reply, std::size_t size, void* userData)
{
    // Takes ownership of the heap copy made in send, so it is freed after this one call.
    std::unique_ptr<BinaryReply> callback(static_cast<BinaryReply*>(userData));
    (*callback)(reply, size);
}

} // namespace

CApiBinaryMessenger::~CApiBinaryMessenger()
{
    // Unregister before the entries are destroyed along with m_handlers.
    for (const auto& [channel, entry] : m_handlers)
        m_registrar->setMessageCallback(m_registrar->engine, channel.c_str(), nullptr, nullptr);
}

void CApiBinaryMessenger::send(
    const std::string& channel, const std::uint8_t* message, std::size_t size, BinaryReply reply) const
{
    if (!reply) {
        m_registrar->send(m_registrar->engine, channel.c_str(), message, size, nullptr, nullptr);
        return;
    }
    auto* callback = new BinaryReply(std::move(reply));
    m_registrar->send(m_registrar->engine, channel.c_str(), message, size, &replyTrampoline, callback);
}

void CApiBinaryMessenger::setMessageHandler(const std::string& channel, BinaryMessageHandler handler)
{
    if (!handler) {
        m_registrar->setMessageCallback(m_registrar->engine, channel.c_str(), nullptr, nullptr);
        m_handlers.erase(channel);
        return;
    }
    auto entry = std::make_unique<HandlerEntry>(HandlerEntry { m_registrar, std::move(handler) });
    // Register the new entry first: the assignment below destroys any earlier one for this
    // channel.
    m_registrar->setMessageCallback(m_registrar->engine, channel.c_str(), &messageTrampoline, entry.get());
    m_handlers[channel] = std::move(entry);
}

} // namespace korvane::embedder
