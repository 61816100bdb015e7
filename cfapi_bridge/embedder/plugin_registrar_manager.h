#pragma once

#include "embedder/plugin_registrar.h"
#include "embedder/plugin_registrar_c.h"

#include <map>
#include <memory>

namespace korvane::embedder {

// Gives each C registrar handle one PluginRegistrar for the life of the handle. One manager per
// plug-in library; the host's destruction callback removes the registrar and its plug-ins.
class PluginRegistrarManager {
public:
    static PluginRegistrarManager& instance();

    PluginRegistrar* getRegistrar(KorvanePluginRegistrarRef registrar);

private:
    static void onRegistrarDestroyed(KorvanePluginRegistrarRef registrar);

    std::map<KorvanePluginRegistrarRef, std::unique_ptr<PluginRegistrar>> m_registrars;
};

} // namespace korvane::embedder
