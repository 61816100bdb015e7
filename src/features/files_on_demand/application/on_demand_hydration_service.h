#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

class VirtualFilesPlatform;

// Would answer the system's hydration requests with the on-demand mirror resolvers. Registered but
// never requested in this system, so never built; it has no operation.
class OnDemandHydrationService {
public:
    // The item id a local path stands for, or none.
    using ResolveItemId = std::function<QCoro::Task<std::optional<QString>>(QString localPath)>;
    // The local path of an item's content, downloading it first when needed, or none.
    using Materialize = std::function<QCoro::Task<std::optional<QString>>(QString itemId)>;

    OnDemandHydrationService(ResolveItemId resolveItemId, Materialize materialize, VirtualFilesPlatform& platform)
        : m_resolveItemId(std::move(resolveItemId))
        , m_materialize(std::move(materialize))
        , m_platform(platform)
    {
    }

private:
    ResolveItemId m_resolveItemId;
    Materialize m_materialize;
    [[maybe_unused]] VirtualFilesPlatform& m_platform;
};

} // namespace korvane
