#pragma once

#include "core/common/lifetime_guard.h"

#include <QObject>

#include <QCoroSignal>
#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace korvane {

namespace detail {
class FlightNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void landed();
};
} // namespace detail

// One-at-a-time work: while a flight runs, every further caller receives the same
// pending result (value or exception) instead of starting a second one. The next
// call after it lands starts a new flight.
template <typename T>
class SingleFlight {
public:
    using Start = std::function<QCoro::Task<T>()>;

    bool running() const { return m_current != nullptr; }

    QCoro::Task<T> run(Start start)
    {
        if (m_current) {
            std::shared_ptr<Flight> flight = m_current;
            co_return co_await join(flight);
        }
        auto flight = std::make_shared<Flight>();
        m_current = flight;
        const LifetimeGuard::Watch alive = m_guard.watch();
        try {
            T value = co_await start();
            flight->value.emplace(std::move(value));
        } catch (...) {
            flight->error = std::current_exception();
        }
        flight->landed = true;
        // The owner may have gone meanwhile; the flight itself is ours.
        if (alive && m_current == flight)
            m_current.reset();
        Q_EMIT flight->notifier.landed();
        if (flight->error)
            std::rethrow_exception(flight->error);
        // A copy: QCoro moves from an lvalue given to co_return, and every caller of
        // this flight reads the same value.
        T result = *flight->value;
        co_return result;
    }

private:
    struct Flight {
        std::optional<T> value;
        std::exception_ptr error;
        bool landed = false;
        detail::FlightNotifier notifier;
    };

    static QCoro::Task<T> join(std::shared_ptr<Flight> flight)
    {
        if (!flight->landed)
            co_await qCoro(&flight->notifier, &detail::FlightNotifier::landed);
        if (flight->error)
            std::rethrow_exception(flight->error);
        T result = *flight->value;
        co_return result;
    }

    std::shared_ptr<Flight> m_current;
    LifetimeGuard m_guard;
};

} // namespace korvane
