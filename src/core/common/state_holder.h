#pragma once

#include "core/common/lifetime_guard.h"

#include <QObject>

#include <utility>

namespace korvane {

// Base of every state holder: one change signal, and a lifetime watch that coroutines
// take before they suspend and check after, so a holder closed or destroyed meanwhile
// is never touched.
class StateHolderBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isClosed() const { return m_closed; }
    // Dead once the holder is closed or destroyed.
    LifetimeGuard::Watch watch() const { return m_lifetime.watch(); }
    // Stops all further publishing; results that arrive later are dropped.
    virtual void close()
    {
        m_closed = true;
        m_lifetime.revoke();
    }

Q_SIGNALS:
    void stateChanged();

private:
    bool m_closed = false;
    LifetimeGuard m_lifetime;
};

// Keeps a state value (usually a std::variant of small structs) and publishes it only
// when it differs from the current one, so equal states notify nobody.
template <typename State>
class StateHolder : public StateHolderBase {
public:
    explicit StateHolder(State initial, QObject* parent = nullptr)
        : StateHolderBase(parent), m_state(std::move(initial)) {}

    const State& state() const { return m_state; }

    template <typename T>
    bool is() const { return std::holds_alternative<T>(m_state); }

    template <typename T>
    const T* as() const { return std::get_if<T>(&m_state); }

protected:
    // Returns true when the state changed and listeners were told.
    bool publish(State next) {
        if (isClosed() || next == m_state)
            return false;
        m_state = std::move(next);
        Q_EMIT stateChanged();
        return true;
    }

private:
    State m_state;
};

} // namespace korvane
