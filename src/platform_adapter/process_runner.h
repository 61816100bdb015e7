#pragma once

#include "platform_adapter/process_result.h"

#include <QCoroTask>

namespace korvane {

// Starts programs with an argument list, never through a shell, so no argument can
// change what runs. A run is non-interactive (standard input is empty) and never
// throws: a program that cannot start, crashes or outlives the timeout is reported in
// the result's status.
//   ProcessResult result = co_await runner.run("reg.exe", {"query", key, "/ve"});
//   if (result.succeeded()) ...
class ProcessRunner {
public:
    static constexpr int kDefaultTimeoutMs = 60000;

    virtual ~ProcessRunner() = default;

    // Runs the program to its end (killed after timeoutMs) and gives its exit code and output.
    QCoro::Task<ProcessResult> run(
        const QString& program, const QStringList& arguments, int timeoutMs = kDefaultTimeoutMs)
    {
        return execute(ProcessCall { program, arguments, false }, timeoutMs);
    }
    // Starts the program without waiting for it; false when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;

protected:
    virtual QCoro::Task<ProcessResult> execute(ProcessCall call, int timeoutMs) = 0;
};

} // namespace korvane
