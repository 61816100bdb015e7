/*
 * Runs programs through QProcess, either detached or awaited with a time limit. For an awaited
 * run, a normal end, a failed start and a kill at the limit all lead to the watch's done signal,
 * after which its flags and the process decide the result.
 */
#include "platform_adapter/system_process_runner.h"

#include "platform_adapter/process_watch.h"

#include <QCoroSignal>
#include <QProcess>
#include <QTimer>

namespace korvane {

bool SystemProcessRunner::startDetached(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

QCoro::Task<ProcessResult> SystemProcessRunner::execute(ProcessCall call, int timeoutMs)
{
    // Both objects are released with deleteLater: the coroutine resumes inside their signals.
    auto* watch = new internal::ProcessWatch;
    // As a child of the watch, the process is deleted along with it.
    auto* process = new QProcess(watch);
    process->setProgram(call.program);
    process->setArguments(call.arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, watch, &internal::ProcessWatch::markDone);
    QObject::connect(process, &QProcess::errorOccurred, watch, [watch](QProcess::ProcessError error) {
        // A program that never started emits no finished signal, so this error must end the wait
        // itself. Other errors only leave the wait to finished.
        if (error == QProcess::FailedToStart) {
            watch->failedToStart = true;
            watch->markDone();
        }
    });
    // With the watch as context, the timer is dropped if the run ends first. The kill does not end
    // the wait directly; the finished signal that follows does.
    QTimer::singleShot(timeoutMs, watch, [process, watch] {
        if (process->state() != QProcess::NotRunning) {
            watch->timedOut = true;
            process->kill();
        }
    });
    process->start();
    // A failed start may be reported within start(), before anyone waits for the signal.
    if (!watch->isDone())
        co_await qCoro(watch, &internal::ProcessWatch::done);

    ProcessResult result;
    if (watch->failedToStart) {
        result = ProcessResult::failedToStart();
    } else {
        result.standardOutput = process->readAllStandardOutput();
        result.standardError = process->readAllStandardError();
        result.exitCode = process->exitCode();
        // Checked before the exit status, because a killed process also reports a crash exit.
        if (watch->timedOut)
            result.status = ProcessResult::Status::TimedOut;
        else if (process->exitStatus() == QProcess::CrashExit)
            result.status = ProcessResult::Status::Crashed;
    }
    watch->deleteLater();
    co_return result;
}

} // namespace korvane
