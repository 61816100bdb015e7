#pragma once

#include <QCoroTask>
#include <QString>
#include <utility>

namespace korvane {

// Starts a task nobody awaits. Its exception, if any, is reported with
// reportUncaughtError(context) instead of being lost; the process goes on.
void fireAndForget(QCoro::Task<> task, QString context);

namespace detail {
template <typename T> QCoro::Task<> discardResult(QCoro::Task<T> task)
{
    T ignored = co_await std::move(task);
    Q_UNUSED(ignored);
}
} // namespace detail

template <typename T> void fireAndForget(QCoro::Task<T> task, QString context)
{
    fireAndForget(detail::discardResult(std::move(task)), std::move(context));
}

} // namespace korvane
