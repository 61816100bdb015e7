#pragma once

#include "embedder/binary_messenger.h"
#include "embedder/plugin_registrar_c.h"

#include <map>
#include <memory>

namespace korvane::embedder {

// The plug-in's side of the messenger, speaking to the host through the C registrar handle.
class CApiBinaryMessenger : public BinaryMessenger {
public:
    explicit CApiBinaryMessenger(KorvanePluginRegistrarRef registrar)
        : m_registrar(registrar)
    {
    }
    ~CApiBinaryMessenger() override;

    void send(const std::string& channel, const std::uint8_t* message, std::size_t size,
        BinaryReply reply = nullptr) const override;
    void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override;

    struct HandlerEntry {
        KorvanePluginRegistrarRef registrar;
        BinaryMessageHandler handler;
    };

private:
    KorvanePluginRegistrarRef m_registrar;
    // Stable addresses: the host keeps a pointer to each entry as its user data.
    std::map<std::string, std::unique_ptr<HandlerEntry>> m_handlers;
};

} // namespace korvane::embedder
