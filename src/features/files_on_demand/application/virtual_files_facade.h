#pragma once

namespace korvane {

class HydrationController;
class PlatformVfsBridge;

// Registered but never requested in this system, so never built; it has no operation.
class VirtualFilesFacade {
public:
    VirtualFilesFacade(HydrationController& controller, PlatformVfsBridge& bridge)
        : m_controller(controller)
        , m_bridge(bridge)
    {
    }

private:
    [[maybe_unused]] HydrationController& m_controller;
    [[maybe_unused]] PlatformVfsBridge& m_bridge;
};

} // namespace korvane
