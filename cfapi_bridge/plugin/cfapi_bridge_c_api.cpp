#include "plugin/cfapi_bridge_c_api.h"

#include "embedder/plugin_registrar_manager.h"
#include "platform/simulated_cloud_files.h"
#include "plugin/cfapi_bridge.h"

using namespace korvane;

namespace {

cloud_files::PlatformApis platformOf(embedder::PluginRegistrar& registrar)
{
    if (auto* lent = static_cast<cloud_files::PlatformApis*>(registrar.platform());
        lent && lent->cloudFiles && lent->win32)
        return *lent;
    // Never destroyed, so it outlives every plug-in that uses it.
    static auto* builtIn = new cloud_files::SimulatedCloudFiles;
    return builtIn->apis();
}

} // namespace

void CfapiBridgeCApiRegisterWithRegistrar(KorvanePluginRegistrarRef registrar)
{
    if (!registrar || registrar->structSize < sizeof(KorvanePluginRegistrar))
        return;
    embedder::PluginRegistrar* pluginRegistrar = embedder::PluginRegistrarManager::instance().getRegistrar(registrar);
    auto channel = std::make_unique<embedder::MethodChannel>(
        pluginRegistrar->messenger(), virtual_files_windows::CfapiBridge::kChannelName);
    auto plugin
        = std::make_unique<virtual_files_windows::CfapiBridge>(std::move(channel), platformOf(*pluginRegistrar));
    auto* bridge = plugin.get();
    bridge->channel()->setMethodCallHandler(
        [bridge](const embedder::MethodCall& call, std::unique_ptr<embedder::MethodResult> result) {
            bridge->HandleMethodCall(call, std::move(result));
        });
    pluginRegistrar->addPlugin(std::move(plugin));
}
