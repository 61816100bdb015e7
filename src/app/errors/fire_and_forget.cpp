#include "app/errors/fire_and_forget.h"

#include "app/errors/global_error_hooks.h"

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

void fireAndForget(QCoro::Task<> task, QString context)
{
    // The coroutine frame outlives this handle: QCoro keeps it until it completes.
    awaitReporting(std::move(task), std::move(context));
}

} // namespace korvane
