#include "platform_adapter/registry_stand_in_runner.h"

#include <algorithm>

namespace korvane {

RegistryStandInRunner::RegistryStandInRunner(std::shared_ptr<ProcessRunner> others, QString registryFile)
    : m_others(std::move(others))
    , m_registry(std::move(registryFile))
{
}

bool RegistryStandInRunner::isRegExe(const QString& program)
{
    const qsizetype slash = std::max(program.lastIndexOf(QLatin1Char('/')), program.lastIndexOf(QLatin1Char('\\')));
    return program.mid(slash + 1).compare(QLatin1String("reg.exe"), Qt::CaseInsensitive) == 0;
}

bool RegistryStandInRunner::startDetached(const QString& program, const QStringList& arguments)
{
    if (isRegExe(program)) {
        m_registry.run(arguments);
        return true;
    }
    return m_others->startDetached(program, arguments);
}

QCoro::Task<ProcessResult> RegistryStandInRunner::execute(ProcessCall call, int timeoutMs)
{
    if (isRegExe(call.program))
        co_return m_registry.run(call.arguments);
    ProcessResult result = co_await m_others->run(call.program, call.arguments, timeoutMs);
    co_return result;
}

} // namespace korvane
