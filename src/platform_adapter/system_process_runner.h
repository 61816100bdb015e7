#pragma once

#include "platform_adapter/process_runner.h"

namespace korvane {

// Runs real programs with QProcess.
class SystemProcessRunner final : public ProcessRunner {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;

protected:
    QCoro::Task<ProcessResult> execute(ProcessCall call, int timeoutMs) override;
};

} // namespace korvane
