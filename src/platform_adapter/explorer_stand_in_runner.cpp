/*
 * Turns an Explorer command line into a D-Bus request to the desktop's file manager or a gio call.
 * startDetached() and execute() both let plan() decide: it may already have shown the item, hand
 * back a fallback call for the wrapped runner, or give neither, which the two report as a failed
 * start. Programs other than Explorer go to the wrapped runner unchanged.
 */
#include "platform_adapter/explorer_stand_in_runner.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

namespace korvane {

namespace {

const QString kSelectPrefix = QStringLiteral("/select,");
const QString kGio = QStringLiteral("gio");
constexpr int kFileManagerTimeoutMs = 3000;

} // namespace

ExplorerStandInRunner::ExplorerStandInRunner(std::shared_ptr<ProcessRunner> others, ShowItems showItems)
    : m_others(std::move(others))
    , m_showItems(std::move(showItems))
{
}

bool ExplorerStandInRunner::isExplorer(const QString& program)
{
    // Both kinds of slash count, as a Windows path may arrive here: "C:\Windows\explorer.exe"
    // gives "explorer.exe". With no slash the index is -1, so the whole text is the name.
    const qsizetype slash = std::max(program.lastIndexOf(QLatin1Char('/')), program.lastIndexOf(QLatin1Char('\\')));
    const QString name = program.mid(slash + 1);
    return name.compare(QLatin1String("explorer"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("explorer.exe"), Qt::CaseInsensitive) == 0;
}

bool ExplorerStandInRunner::freedesktopShowItems(const QStringList& uris)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << uris << QString();
    // Blocks the calling thread for up to three seconds; an error or a timeout comes back as
    // another message type and so counts as not shown.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kFileManagerTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

ExplorerStandInRunner::Plan ExplorerStandInRunner::plan(const QStringList& arguments) const
{
    if (arguments.size() != 1)
        return {};
    const QString& argument = arguments.first();
    if (argument.startsWith(kSelectPrefix, Qt::CaseInsensitive)) {
        const QString path = QDir::cleanPath(argument.mid(kSelectPrefix.size()));
        if (!QDir::isAbsolutePath(path))
            return {};
        if (m_showItems && m_showItems({ QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) }))
            return { true, std::nullopt };
        return { false, ProcessCall { kGio, { QStringLiteral("open"), QFileInfo(path).absolutePath() } } };
    }
    // "shell:::{class id}" and other Explorer names have no meaning here.
    const QString folder = QDir::cleanPath(argument);
    if (!QDir::isAbsolutePath(folder))
        return {};
    return { false, ProcessCall { kGio, { QStringLiteral("open"), folder } } };
}

bool ExplorerStandInRunner::startDetached(const QString& program, const QStringList& arguments)
{
    if (!isExplorer(program))
        return m_others->startDetached(program, arguments);
    const Plan steps = plan(arguments);
    if (steps.shown)
        return true;
    return steps.fallback && m_others->startDetached(steps.fallback->program, steps.fallback->arguments);
}

QCoro::Task<ProcessResult> ExplorerStandInRunner::execute(ProcessCall call, int timeoutMs)
{
    if (!isExplorer(call.program)) {
        ProcessResult result = co_await m_others->run(call.program, call.arguments, timeoutMs);
        co_return result;
    }
    const Plan steps = plan(call.arguments);
    if (steps.shown)
        co_return ProcessResult::exited(0);
    if (!steps.fallback)
        co_return ProcessResult::failedToStart();
    ProcessResult result = co_await m_others->run(steps.fallback->program, steps.fallback->arguments, timeoutMs);
    co_return result;
}

} // namespace korvane
