/*
 * Carries messages between the application's handlers and the plug-in's C callbacks, with one map
 * of receivers for each direction. A message to the plug-in leaves a handle in m_pending, which
 * respond later looks up to run the stored reply. A message from the plug-in has its C reply
 * callback wrapped in a ReplyOnce that the application's handler holds through a lambda. Handlers
 * may call back into the messenger, so entries are copied or taken out of the maps before foreign
 * code runs.
 */
#include "embedder/engine_messenger.h"

struct KorvaneMessageResponseHandle {
    korvane::embedder::BinaryReply reply;
};

namespace korvane::embedder {

namespace {

// Calls the plug-in's reply callback exactly once, with an empty answer if the application drops it.
class ReplyOnce {
public:
    ReplyOnce(KorvaneReplyCallback callback, void* userData)
        : m_callback(callback)
        , m_userData(userData)
    {
    }
    ~ReplyOnce() { answer(nullptr, 0); }
    ReplyOnce(const ReplyOnce&) = delete;
    ReplyOnce& operator=(const ReplyOnce&) = delete;

    void answer(const std::uint8_t* data, std::size_t size)
    {
        if (!m_callback)
            return;
        auto callback = m_callback;
        // Cleared before the call, so a second answer made from inside the callback is ignored.
        m_callback = nullptr;
        callback(data, size, m_userData);
    }

private:
    KorvaneReplyCallback m_callback;
    void* m_userData;
};

} // namespace

EngineMessenger::EngineMessenger() = default;

// The entries move to a local map first, so a reply that ends up in respond cannot alter the map
// being walked.
EngineMessenger::~EngineMessenger()
{
    // Calls the plug-in never answered are answered as not implemented.
    auto pending = std::move(m_pending);
    for (auto& [raw, handle] : pending) {
        if (handle->reply)
            handle->reply(nullptr, 0);
    }
}

void EngineMessenger::send(
    const std::string& channel, const std::uint8_t* message, std::size_t size, BinaryReply reply) const
{
    auto found = m_pluginCallbacks.find(channel);
    if (found == m_pluginCallbacks.end()) {
        if (reply)
            reply(nullptr, 0);
        return;
    }
    auto handle = std::make_unique<KorvaneMessageResponseHandle>();
    handle->reply = std::move(reply);
    auto* raw = handle.get();
    // Registered before the callback runs, because the plug-in may respond from inside it.
    m_pending.emplace(raw, std::move(handle));
    // Copied, since the callback may replace or remove its own registration.
    const PluginCallback target = found->second;
    target.callback(message, size, raw, target.userData);
}

void EngineMessenger::setMessageHandler(const std::string& channel, BinaryMessageHandler handler)
{
    if (handler)
        m_applicationHandlers[channel] = std::move(handler);
    else
        m_applicationHandlers.erase(channel);
}

void EngineMessenger::sendFromPlugin(
    const char* channel, const std::uint8_t* message, std::size_t size, KorvaneReplyCallback reply, void* replyUserData)
{
    // Shared because std::function needs a copyable target; the empty answer goes out when the
    // last copy dies without having answered.
    auto once = std::make_shared<ReplyOnce>(reply, replyUserData);
    auto found = m_applicationHandlers.find(channel ? channel : "");
    if (found == m_applicationHandlers.end())
        return; // `once` answers empty as it goes
    // Copied: the handler may replace itself while it runs.
    const BinaryMessageHandler handler = found->second;
    handler(message, size, [once](const std::uint8_t* data, std::size_t replySize) { once->answer(data, replySize); });
}

void EngineMessenger::setPluginCallback(const char* channel, KorvaneMessageCallback callback, void* userData)
{
    const std::string name = channel ? channel : "";
    if (callback)
        m_pluginCallbacks[name] = PluginCallback { callback, userData };
    else
        m_pluginCallbacks.erase(name);
}

void EngineMessenger::respond(KorvaneMessageResponseHandle* response, const std::uint8_t* data, std::size_t size)
{
    auto found = m_pending.find(response);
    if (found == m_pending.end())
        return;
    // Taken out before replying, so a repeated respond with this handle, even from inside the
    // reply, finds nothing.
    auto handle = std::move(found->second);
    m_pending.erase(found);
    if (handle->reply)
        handle->reply(data, size);
}

} // namespace korvane::embedder
