#pragma once

#include "embedder/binary_messenger.h"
#include "embedder/plugin.h"
#include "embedder/plugin_registrar_c.h"

#include <memory>
#include <vector>

namespace korvane::embedder {

class CApiBinaryMessenger;

// The plug-in's view of its registrar: the messenger, the platform services the host lends, and
// ownership of the plug-in objects, which die with the registrar.
class PluginRegistrar {
public:
    explicit PluginRegistrar(KorvanePluginRegistrarRef registrar);
    ~PluginRegistrar();
    PluginRegistrar(const PluginRegistrar&) = delete;
    PluginRegistrar& operator=(const PluginRegistrar&) = delete;

    BinaryMessenger* messenger() const;
    void* platform() const { return m_registrar->platform; }
    void addPlugin(std::unique_ptr<Plugin> plugin);

private:
    KorvanePluginRegistrarRef m_registrar;
    std::unique_ptr<CApiBinaryMessenger> m_messenger;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
};

} // namespace korvane::embedder
