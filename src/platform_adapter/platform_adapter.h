#pragma once

#include <memory>

namespace korvane {

class NetworkReachabilityMonitor;
class SecureStore;

// The platform services the rest of the application reaches through one object.
class PlatformAdapter {
public:
    virtual ~PlatformAdapter() = default;
    virtual std::shared_ptr<SecureStore> secureStore() const = 0;
    virtual std::shared_ptr<NetworkReachabilityMonitor> reachability() const = 0;
};

// The one implementation: the credential store and the reachability monitor, each a
// single instance shared with everything that needs it.
class MobilePlatformAdapter final : public PlatformAdapter {
public:
    MobilePlatformAdapter(std::shared_ptr<SecureStore> secureStore,
        std::shared_ptr<NetworkReachabilityMonitor> reachability)
        : m_secureStore(std::move(secureStore)), m_reachability(std::move(reachability))
    {
    }

    std::shared_ptr<SecureStore> secureStore() const override { return m_secureStore; }
    std::shared_ptr<NetworkReachabilityMonitor> reachability() const override { return m_reachability; }

private:
    std::shared_ptr<SecureStore> m_secureStore;
    std::shared_ptr<NetworkReachabilityMonitor> m_reachability;
};

} // namespace korvane
