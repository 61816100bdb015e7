/*
 * Splits process calls by program name: reg.exe commands are answered in-process by m_registry,
 * every other program goes to m_others. Registry changes stay in memory until a zero-delay timer
 * fires on the next event loop pass, so a burst of commands costs one file write.
 */
#include "platform_adapter/registry_stand_in_runner.h"

#include <algorithm>

namespace korvane {

RegistryStandInRunner::RegistryStandInRunner(std::shared_ptr<ProcessRunner> others, QString registryFile)
    : m_others(std::move(others))
    , m_registry(std::move(registryFile))
{
    m_flush.setSingleShot(true);
    QObject::connect(&m_flush, &QTimer::timeout, &m_flush, [this] { m_registry.flush(); });
}

// m_flush is declared after m_registry and so destroyed first: the timer cannot fire on a registry
// that is gone, whose own destructor then writes what is still held.
RegistryStandInRunner::~RegistryStandInRunner() = default;

const RegistryStandIn& RegistryStandInRunner::registry() const
{
    m_registry.flush();
    return m_registry;
}

ProcessResult RegistryStandInRunner::runRegistry(const QStringList& arguments)
{
    const ProcessResult result = m_registry.runHeld(arguments);
    // Written once the commands given in one go have all run.
    if (m_registry.hasHeldChanges() && !m_flush.isActive())
        m_flush.start(0);
    return result;
}

bool RegistryStandInRunner::isRegExe(const QString& program)
{
    // Without a separator both searches give -1, so mid(0) compares the whole name.
    const qsizetype slash = std::max(program.lastIndexOf(QLatin1Char('/')), program.lastIndexOf(QLatin1Char('\\')));
    return program.mid(slash + 1).compare(QLatin1String("reg.exe"), Qt::CaseInsensitive) == 0;
}

bool RegistryStandInRunner::startDetached(const QString& program, const QStringList& arguments)
{
    if (isRegExe(program)) {
        // The exit code is dropped: true only says that the command was started, as for a real
        // detached process.
        runRegistry(arguments);
        return true;
    }
    return m_others->startDetached(program, arguments);
}

QCoro::Task<ProcessResult> RegistryStandInRunner::execute(ProcessCall call, int timeoutMs)
{
    if (isRegExe(call.program))
        co_return runRegistry(call.arguments);
    ProcessResult result = co_await m_others->run(call.program, call.arguments, timeoutMs);
    co_return result;
}

} // namespace korvane
