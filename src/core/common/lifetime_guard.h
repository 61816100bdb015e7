#pragma once

#include <memory>

namespace korvane {

// The one way a continuation that outlives its object finds out whether it may go on.
//
// The owner keeps a LifetimeGuard; a coroutine takes a Watch before it suspends and
// checks it after each co_await, before it touches the owner. A watch goes dead when:
//   - the owner (and so the guard) is destroyed;
//   - the owner revokes the guard (a state holder's close(), a reset);
//   - the owner renews the guard for a newer run of the same job (renew()), so a
//     slower, older run drops its result instead of overwriting the newer one.
// An owner with two independent jobs that supersede separately keeps one guard per job.
class LifetimeGuard {
public:
    class Watch {
    public:
        Watch() = default;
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
    // Starts a newer run: earlier watches go dead, the returned one is the current run's.
    Watch renew()
    {
        revoke();
        return watch();
    }

private:
    std::shared_ptr<const bool> m_flag;
};

} // namespace korvane
