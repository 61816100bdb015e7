#include "embedder/plugin_registrar_manager.h"

namespace korvane::embedder {

PluginRegistrarManager& PluginRegistrarManager::instance()
{
    // Never destroyed: at exit the host may still hold registrars whose plug-ins must not be torn
    // down behind its back.
    static auto* manager = new PluginRegistrarManager;
    return *manager;
}

PluginRegistrar* PluginRegistrarManager::getRegistrar(KorvanePluginRegistrarRef registrar)
{
    auto found = m_registrars.find(registrar);
    if (found != m_registrars.end())
        return found->second.get();
    auto created = std::make_unique<PluginRegistrar>(registrar);
    auto* raw = created.get();
    m_registrars.emplace(registrar, std::move(created));
    registrar->setDestructionHandler(registrar->engine, &PluginRegistrarManager::onRegistrarDestroyed);
    return raw;
}

void PluginRegistrarManager::onRegistrarDestroyed(KorvanePluginRegistrarRef registrar)
{
    auto& registrars = instance().m_registrars;
    auto found = registrars.find(registrar);
    if (found == registrars.end())
        return;
    // Taken out of the map first so that nothing reaches it while its plug-ins are destroyed.
    auto doomed = std::move(found->second);
    registrars.erase(found);
}

} // namespace korvane::embedder
