#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <type_traits>
#include <utility>

namespace korvane {

// The one way UI and event code starts a task that nobody awaits. An exception that
// escapes the task is reported with reportUncaughtError(context) instead of being
// lost; the process goes on.
void fireAndForget(QCoro::Task<> task, QString context);

namespace detail {

template <typename T> QCoro::Task<> discardResult(QCoro::Task<T> task)
{
    T ignored = co_await std::move(task);
    Q_UNUSED(ignored);
}

template <typename T>
QCoro::Task<> deliverResult(QCoro::Task<T> task, QPointer<QObject> receiver, std::function<void(T)> onDone)
{
    T result = co_await std::move(task);
    if (receiver)
        onDone(std::move(result));
}

QCoro::Task<> deliverCompletion(QCoro::Task<> task, QPointer<QObject> receiver, std::function<void()> onDone);

} // namespace detail

template <typename T> void fireAndForget(QCoro::Task<T> task, QString context)
{
    fireAndForget(detail::discardResult(std::move(task)), std::move(context));
}

// Starts the task and hands its result to onDone, unless receiver is gone by then. An
// exception of the task or of onDone is reported as above.
template <typename T>
void fireAndForget(
    QCoro::Task<T> task, QString context, QObject* receiver, std::type_identity_t<std::function<void(T)>> onDone)
{
    fireAndForget(
        detail::deliverResult(std::move(task), QPointer<QObject>(receiver), std::move(onDone)), std::move(context));
}

void fireAndForget(QCoro::Task<> task, QString context, QObject* receiver, std::function<void()> onDone);

} // namespace korvane
