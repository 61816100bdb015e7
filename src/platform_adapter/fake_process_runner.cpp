/*
 * Logs each call before choosing its answer, so calls() holds detached starts and awaited runs
 * together in order of arrival, while only awaited runs use up queued results.
 */
#include "platform_adapter/fake_process_runner.h"

namespace korvane {

QList<ProcessCall> FakeProcessRunner::callsOf(const QString& program) const
{
    QList<ProcessCall> matching;
    for (const ProcessCall& call : m_calls) {
        // The comparison is exact: "reg.exe" matches neither "REG.EXE" nor a full path.
        if (call.program == program)
            matching.append(call);
    }
    return matching;
}

bool FakeProcessRunner::startDetached(const QString& program, const QStringList& arguments)
{
    m_calls.append(ProcessCall { program, arguments, true });
    return m_detachedResult;
}

QCoro::Task<ProcessResult> FakeProcessRunner::execute(ProcessCall call, int)
{
    m_calls.append(call);
    if (!m_queue.isEmpty())
        co_return m_queue.takeFirst();
    if (m_script)
        co_return m_script(call);
    // A copy: co_return of a member would move the default answer out of it.
    const ProcessResult answer = m_default;
    co_return answer;
}

} // namespace korvane
