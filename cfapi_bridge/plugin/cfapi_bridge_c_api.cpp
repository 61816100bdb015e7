/*
 * Wires one bridge to one registrar: the C handle is exchanged for its C++ registrar, a channel is
 * built on that registrar's messenger, and the bridge takes the channel with a copy of the lent
 * platform before the registrar takes the bridge.
 */
#include "plugin/cfapi_bridge_c_api.h"

#include "embedder/plugin_registrar_manager.h"
#include "platform/platform_apis.h"
#include "plugin/cfapi_bridge.h"

#include <memory>

using namespace korvane;

namespace {

// What the host lends, as it is: the plug-in refuses to work on an absent or partial platform.
cloud_files::PlatformApis lentPlatform(const embedder::PluginRegistrar& registrar)
{
    const auto* lent = static_cast<const cloud_files::PlatformApis*>(registrar.platform());
    return lent ? *lent : cloud_files::PlatformApis {};
}

} // namespace

void CfapiBridgeCApiRegisterWithRegistrar(KorvanePluginRegistrarRef registrar)
{
    // The handle is checked before it is used, so a null one, or a struct declared smaller than
    // this build expects, registers nothing.
    if (!registrar || registrar->structSize < sizeof(KorvanePluginRegistrar))
        return;
    embedder::PluginRegistrar* pluginRegistrar = embedder::PluginRegistrarManager::instance().getRegistrar(registrar);
    auto channel = std::make_unique<embedder::MethodChannel>(
        pluginRegistrar->messenger(), virtual_files_windows::CfapiBridge::kChannelName);
    auto plugin
        = std::make_unique<virtual_files_windows::CfapiBridge>(std::move(channel), lentPlatform(*pluginRegistrar));
    // Taken before the move below empties plugin; the handler borrows this pointer and owns
    // nothing.
    auto* bridge = plugin.get();
    bridge->channel()->setMethodCallHandler(
        [bridge](const embedder::MethodCall& call, std::unique_ptr<embedder::MethodResult> result) {
            bridge->HandleMethodCall(call, std::move(result));
        });
    pluginRegistrar->addPlugin(std::move(plugin));
}
