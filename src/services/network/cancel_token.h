#pragma once

#include <QObject>

#include <memory>

namespace korvane {

namespace detail {
class CancelState : public QObject {
    Q_OBJECT
public:
    bool isCancelled() const { return m_cancelled; }
    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        Q_EMIT cancelled();
    }
Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};
} // namespace detail

// Cancels the requests that carry it (copies share one state). A cancelled request
// fails with the "cancelled" kind of client error; cancelling twice does nothing.
class CancelToken {
public:
    CancelToken() : m_state(std::make_shared<detail::CancelState>()) {}

    void cancel() { m_state->cancel(); }
    bool isCancelled() const { return m_state->isCancelled(); }

    // For the client: the object whose cancelled() signal aborts the transfer.
    detail::CancelState* state() const { return m_state.get(); }

private:
    std::shared_ptr<detail::CancelState> m_state;
};

} // namespace korvane
