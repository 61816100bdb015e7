#pragma once

#include "embedder/engine_messenger.h"
#include "embedder/engine_registrar.h"
#include "embedder/method_channel.h"
#include "simulation/simulated_cloud_files.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace korvane::test {

// The toolkit's side of one registration of the plug-in library: the library is loaded with
// dlopen, registered with a registrar that lends it `system` (or less, see Lending), and spoken to
// over "korvane/vfs" in encoded messages. "onFetchData" calls are collected in `fetches`. The
// system's journal is on from the start, since the tests check the exact calls the plug-in makes.
class PluginHost {
public:
    // What the registrar lends the plug-in as its platform.
    enum class Lending {
        Simulation, // the whole simulated system
        Nothing, // no platform, as a host on a system without Cloud Files
        Win32Only, // a platform without its Cloud Files part
    };

    // `beforeRegistering` may script the system before the plug-in is created.
    explicit PluginHost(const std::function<void(cloud_files::SimulatedCloudFiles&)>& beforeRegistering = {});
    explicit PluginHost(
        Lending lending, const std::function<void(cloud_files::SimulatedCloudFiles&)>& beforeRegistering = {});
    ~PluginHost();

    embedder::MethodReply call(const std::string& method, const embedder::EncodableValue& arguments = {});
    // Delivers the messages posted to the plug-in's window, as the platform thread's loop would.
    int pump() { return system.pumpMessages(); }
    // Destroys the registrar, and with it the plug-in.
    void unload() { m_registrar.reset(); }

    static QString loadError();

    cloud_files::SimulatedCloudFiles system;
    std::vector<embedder::EncodableMap> fetches;

private:
    cloud_files::PlatformApis m_apis;
    embedder::EngineMessenger m_engine;
    embedder::MethodChannel m_channel;
    std::unique_ptr<embedder::EngineRegistrar> m_registrar;
};

} // namespace korvane::test
