#pragma once

#include <QObject>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace korvane {

namespace detail {

// The completion of one operation handed to the gate.
class SecureStoreTurn : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    void complete()
    {
        m_done = true;
        Q_EMIT completed();
    }
Q_SIGNALS:
    void completed();

private:
    bool m_done = false;
};

struct SecureStoreTicket {
    std::shared_ptr<SecureStoreTurn> previous; // the tail when the operation was asked for
    std::shared_ptr<SecureStoreTurn> own;      // the new tail, completed when the operation ends
};

// Takes the current tail and puts a new, pending one in its place.
SecureStoreTicket takeSecureStoreTicket();
QCoro::Task<> awaitSecureStoreTurn(std::shared_ptr<SecureStoreTurn> previous);

} // namespace detail

// The one process-wide gate of the credential store: actions run strictly one after
// another, in the order asked. Each action's end (value or error) lets the next one run,
// so a failing operation never blocks those behind it. Returns the action's result or
// rethrows its error. The action is only called when its turn comes.
template <typename T>
QCoro::Task<T> synchronizedSecureStore(std::function<QCoro::Task<T>()> action)
{
    detail::SecureStoreTicket ticket = detail::takeSecureStoreTicket();
    co_await detail::awaitSecureStoreTurn(ticket.previous);
    ticket.previous.reset();
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await action();
        } catch (...) {
            error = std::current_exception();
        }
        ticket.own->complete();
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        try {
            T result = co_await action();
            value.emplace(std::move(result));
        } catch (...) {
            error = std::current_exception();
        }
        ticket.own->complete();
        if (error)
            std::rethrow_exception(error);
        co_return std::move(*value);
    }
}

} // namespace korvane
