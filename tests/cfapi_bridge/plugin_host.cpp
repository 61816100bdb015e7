/*
 * Loads the plug-in library at run time and registers it with an in-process engine backed by
 * simulated system interfaces. Tests send requests through call(), while onFetchData calls coming
 * from the plug-in are collected in fetches.
 */
#include "plugin_host.h"

#include <dlfcn.h>

namespace korvane::test {

namespace {

using RegisterFunction = void (*)(KorvanePluginRegistrarRef);

// When registerWithRegistrar is null, error tells why.
struct LoadedLibrary {
    RegisterFunction registerWithRegistrar = nullptr;
    QString error;
};

// Loaded once and kept: a plug-in library is not unloaded while the process runs.
const LoadedLibrary& library()
{
    // The first result is kept for good, failures included, so a failed load is not tried again.
    static const LoadedLibrary loaded = [] {
        LoadedLibrary result;
        // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
        void* handle = dlopen(CFAPI_BRIDGE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            result.error = QString::fromLocal8Bit(dlerror());
            return result;
        }
        result.registerWithRegistrar
            = reinterpret_cast<RegisterFunction>(dlsym(handle, "CfapiBridgeCApiRegisterWithRegistrar"));
        if (!result.registerWithRegistrar)
            result.error = QStringLiteral("CfapiBridgeCApiRegisterWithRegistrar not exported");
        return result;
    }();
    return loaded;
}

} // namespace

PluginHost::PluginHost(const std::function<void(cloud_files::SimulatedCloudFiles&)>& beforeRegistering)
    : PluginHost(Lending::Simulation, beforeRegistering)
{
}

PluginHost::PluginHost(Lending lending, const std::function<void(cloud_files::SimulatedCloudFiles&)>& beforeRegistering)
    : m_apis(lending == Lending::Win32Only ? cloud_files::PlatformApis { nullptr, &system } : system.apis())
    , m_channel(&m_engine, "korvane/vfs")
    , m_registrar(
          std::make_unique<embedder::EngineRegistrar>(m_engine, lending == Lending::Nothing ? nullptr : &m_apis))
{
    // Recording, the handler and the caller's hook all come before registration, so they are in
    // place for whatever the plug-in does while registering.
    system.setRecording(true);
    m_channel.setMethodCallHandler(
        [this](const embedder::MethodCall& call, std::unique_ptr<embedder::MethodResult> result) {
            if (call.method == "onFetchData") {
                if (const auto* arguments = call.arguments.getIf<embedder::EncodableMap>())
                    fetches.push_back(*arguments);
            }
            result->success();
        });
    if (beforeRegistering)
        beforeRegistering(system);
    // If loading failed the host is still constructed, but without a plug-in; loadError() gives
    // the reason.
    if (library().registerWithRegistrar)
        library().registerWithRegistrar(m_registrar->handle());
}

PluginHost::~PluginHost()
{
    // Releases the registrar first, while the other members still exist.
    m_registrar.reset();
}

QString PluginHost::loadError()
{
    return library().error;
}

embedder::MethodReply PluginHost::call(const std::string& method, const embedder::EncodableValue& arguments)
{
    embedder::MethodReply answer;
    // This answer remains unless the reply arrives before invokeMethod returns.
    answer.kind = embedder::MethodReply::Kind::Error;
    answer.errorCode = "NO_REPLY";
    m_channel.invokeMethod(method, arguments, [&answer](const embedder::MethodReply& reply) { answer = reply; });
    return answer;
}

} // namespace korvane::test
