#pragma once

#include "platform_adapter/process_runner.h"

#include <QList>
#include <functional>

namespace korvane {

// Records every call and answers scripted results, for tests:
//   FakeProcessRunner runner;
//   runner.enqueue(ProcessResult::exited(1));           // the next run exits with 1
//   runner.setScript([](const ProcessCall& call) {       // then every run is asked here
//       return ProcessResult::exited(call.arguments.value(0) == "query" ? 0 : 1);
//   });
//   ... code under test ...
//   QCOMPARE(runner.calls().first(), (ProcessCall{"reg.exe", {"add", key, "/f"}}));
// Order of answers: the queue, then the script, then the default (exit code 0).
class FakeProcessRunner final : public ProcessRunner {
public:
    using Script = std::function<ProcessResult(const ProcessCall&)>;

    void enqueue(ProcessResult result) { m_queue.append(std::move(result)); }
    void setScript(Script script) { m_script = std::move(script); }
    void setDefaultResult(ProcessResult result) { m_default = std::move(result); }
    void setDetachedResult(bool started) { m_detachedResult = started; }

    const QList<ProcessCall>& calls() const { return m_calls; }
    QList<ProcessCall> callsOf(const QString& program) const;
    void clearCalls() { m_calls.clear(); }

    bool startDetached(const QString& program, const QStringList& arguments) override;

protected:
    QCoro::Task<ProcessResult> execute(ProcessCall call, int timeoutMs) override;

private:
    QList<ProcessCall> m_calls;
    QList<ProcessResult> m_queue;
    Script m_script;
    ProcessResult m_default;
    bool m_detachedResult = true;
};

} // namespace korvane
