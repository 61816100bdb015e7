#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korvane {

// One program started with an argument list (never through a shell).
struct ProcessCall {
    QString program;
    QStringList arguments;
    bool detached = false;

    bool operator==(const ProcessCall&) const = default;
};

// How a run ended, with what the program wrote.
struct ProcessResult {
    enum class Status { Finished, FailedToStart, Crashed, TimedOut };

    Status status = Status::Finished;
    int exitCode = 0; // meaningful when Finished
    QByteArray standardOutput;
    QByteArray standardError;

    bool finished() const { return status == Status::Finished; }
    bool succeeded() const { return finished() && exitCode == 0; }
    static ProcessResult exited(int code, QByteArray out = {}, QByteArray err = {})
    {
        return { Status::Finished, code, std::move(out), std::move(err) };
    }
    static ProcessResult failedToStart() { return { Status::FailedToStart, -1, {}, {} }; }

    bool operator==(const ProcessResult&) const = default;
};

} // namespace korvane
