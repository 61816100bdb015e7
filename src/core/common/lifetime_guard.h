#pragma once

#include <memory>

namespace korvane {

// A token that tells a coroutine whether its owner is still alive after a co_await.
// The owner keeps a LifetimeGuard; the coroutine copies a LifetimeGuard::Watch before
// suspending and checks alive() after resuming, before touching the owner.
class LifetimeGuard {
public:
    class Watch {
    public:
        bool alive() const { return !m_flag.expired(); }
        explicit operator bool() const { return alive(); }

    private:
        friend class LifetimeGuard;
        explicit Watch(std::weak_ptr<const bool> flag) : m_flag(std::move(flag)) {}
        std::weak_ptr<const bool> m_flag;
    };

    LifetimeGuard() : m_flag(std::make_shared<const bool>(true)) {}
    LifetimeGuard(const LifetimeGuard&) = delete;
    LifetimeGuard& operator=(const LifetimeGuard&) = delete;

    Watch watch() const { return Watch(m_flag); }
    // Invalidates every watch handed out so far (for close() before destruction).
    void revoke() { m_flag = std::make_shared<const bool>(true); }

private:
    std::shared_ptr<const bool> m_flag;
};

} // namespace korvane
