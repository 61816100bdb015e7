#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Runs a task to completion in a nested event loop (tests only) and returns its value
// or rethrows its exception, which QCoro's waitFor does not do. Fails after timeoutMs.
namespace korvane::test {

namespace detail {
template <typename T>
struct TaskOutcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
};

template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, TaskOutcome<T>* outcome, QEventLoop* loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value = true;
        } else {
            T result = co_await std::move(task);
            outcome->value.emplace(std::move(result));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    loop->quit();
}
} // namespace detail

template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 15000)
{
    detail::TaskOutcome<T> outcome;
    QEventLoop loop;
    auto driver = detail::drive<T>(std::move(task), &outcome, &loop);
    if (!outcome.done) {
        QTimer watchdog; // dies with this call, so tight loops do not pile up timers
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
        watchdog.start(timeoutMs);
        loop.exec();
    }
    if (!outcome.done)
        qFatal("runTask: the task did not finish within %d ms", timeoutMs); // its frame still points here
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

// Runs the event loop until pred() holds or timeoutMs passes; returns pred().
template <typename Pred>
bool waitUntil(Pred pred, int timeoutMs = 5000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (pred())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (pred())
        return true;
    poll.start(1);
    loop.exec();
    return pred();
}

} // namespace korvane::test
