/*
 * Carries out registry work by running reg.exe through the ProcessRunner and reducing each exit
 * code to a bool. The public operations build their argument list and all pass through exitCodeOf,
 * which turns a run that did not finish, or an exception, into an empty optional. An empty
 * optional equals no number, so the comparisons with 0 and 1 read it as failure without a separate
 * test.
 */
#include "services/explorer/reg_exe.h"

#include "platform_adapter/process_runner.h"

namespace korvane {

RegExe::RegExe(ProcessRunner& runner)
    : m_runner(runner)
{
}

QStringList RegExe::writeArguments(const RegistryOperation& operation)
{
    QStringList arguments { QStringLiteral("add"), operation.key };
    // reg.exe takes either "/ve" for the default value or "/v" with a name, so an empty name must
    // select the first form.
    if (operation.valueName.isEmpty())
        arguments << QStringLiteral("/ve");
    else
        arguments << QStringLiteral("/v") << operation.valueName;
    arguments << QStringLiteral("/t") << operation.type << QStringLiteral("/d") << operation.data
              << QStringLiteral("/f");
    return arguments;
}

// The list is taken by value so that it lives in the coroutine's frame while the run is awaited.
QCoro::Task<std::optional<int>> RegExe::exitCodeOf(QStringList arguments)
{
    try {
        const ProcessResult result = co_await m_runner.run(program, arguments);
        if (!result.finished())
            co_return std::nullopt;
        co_return result.exitCode;
    } catch (...) {
        // Best effort: a runner that throws counts as a run that failed to start.
        co_return std::nullopt;
    }
}

QCoro::Task<bool> RegExe::write(RegistryOperation operation)
{
    QStringList arguments = writeArguments(operation);
    const std::optional<int> code = co_await exitCodeOf(std::move(arguments));
    co_return code == 0;
}

QCoro::Task<bool> RegExe::writeAll(QList<RegistryOperation> operations)
{
    bool allWritten = true;
    for (const RegistryOperation& operation : operations) {
        // Awaited in its own statement: placed to the right of &&, the write would be skipped
        // after the first failure.
        const bool written = co_await write(operation);
        allWritten = allWritten && written;
    }
    co_return allWritten;
}

QCoro::Task<bool> RegExe::deleteKey(QString key)
{
    QStringList arguments { QStringLiteral("delete"), key, QStringLiteral("/f") };
    const std::optional<int> code = co_await exitCodeOf(std::move(arguments));
    co_return code == 0 || code == 1;
}

QCoro::Task<bool> RegExe::deleteValue(QString key, QString valueName)
{
    QStringList arguments { QStringLiteral("delete"), key, QStringLiteral("/v"), valueName, QStringLiteral("/f") };
    const std::optional<int> code = co_await exitCodeOf(std::move(arguments));
    co_return code == 0 || code == 1;
}

QCoro::Task<bool> RegExe::hasDefaultValue(QString key)
{
    QStringList arguments { QStringLiteral("query"), key, QStringLiteral("/ve") };
    const std::optional<int> code = co_await exitCodeOf(std::move(arguments));
    co_return code == 0;
}

} // namespace korvane
