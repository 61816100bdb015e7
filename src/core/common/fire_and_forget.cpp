/*
 * Starts coroutines that nobody awaits and reports what they throw, with a context text. The
 * overload with a receiver wraps the task in deliverCompletion, then takes the same path, so
 * errors from onDone are reported too.
 */
#include "core/common/fire_and_forget.h"

#include "core/common/uncaught_error.h"

#include <exception>

namespace korvane {

namespace {

QCoro::Task<> awaitReporting(QCoro::Task<> task, QString context)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportUncaughtError(std::current_exception(), context);
    }
}

} // namespace

// A task that throws skips onDone. The QPointer turns null if the receiver is destroyed meanwhile.
QCoro::Task<> detail::deliverCompletion(QCoro::Task<> task, QPointer<QObject> receiver, std::function<void()> onDone)
{
    co_await std::move(task);
    if (receiver)
        onDone();
}

void fireAndForget(QCoro::Task<> task, QString context)
{
    // The coroutine frame outlives this handle: QCoro keeps it until it completes.
    awaitReporting(std::move(task), std::move(context));
}

void fireAndForget(QCoro::Task<> task, QString context, QObject* receiver, std::function<void()> onDone)
{
    fireAndForget(
        detail::deliverCompletion(std::move(task), QPointer<QObject>(receiver), std::move(onDone)), std::move(context));
}

} // namespace korvane
