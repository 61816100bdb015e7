#include "embedder/plugin_registrar.h"

#include "embedder/c_api_binary_messenger.h"

namespace korvane::embedder {

PluginRegistrar::PluginRegistrar(KorvanePluginRegistrarRef registrar)
    : m_registrar(registrar)
    , m_messenger(std::make_unique<CApiBinaryMessenger>(registrar))
{
}

PluginRegistrar::~PluginRegistrar()
{
    // Plug-ins first, newest first: they may still use the messenger while going away.
    while (!m_plugins.empty())
        m_plugins.pop_back();
}

BinaryMessenger* PluginRegistrar::messenger() const
{
    return m_messenger.get();
}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin)
{
    m_plugins.push_back(std::move(plugin));
}

} // namespace korvane::embedder
