/*
 * Answers environment queries from the running process, with the XDG folders standing in for two
 * Windows variables. variable() asks the process first and derives a folder only when the name is
 * not set.
 */
#include "platform_adapter/system_environment.h"

#include "platform_adapter/xdg_platform_paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

namespace korvane {

namespace {

std::optional<QString> processVariable(const QString& name)
{
    const QByteArray key = name.toLocal8Bit();
    // A variable set to an empty text counts as set and is returned empty, so it gets no fallback.
    if (!qEnvironmentVariableIsSet(key.constData()))
        return std::nullopt;
    return qEnvironmentVariable(key.constData());
}

// The process variables alone, for the XDG folders behind the Windows ones.
class ProcessVariables final : public Environment {
public:
    std::optional<QString> variable(const QString& name) const override { return processVariable(name); }
    std::optional<QString> hostName() const override { return std::nullopt; }
    QString executablePath() const override { return {}; }
};

} // namespace

std::optional<QString> SystemEnvironment::variable(const QString& name) const
{
    std::optional<QString> value = processVariable(name);
    if (value)
        return value;
    // This environment has no fallbacks, so lookups made through it cannot come back into this
    // method and recurse.
    const ProcessVariables raw;
    const XdgPlatformPaths paths(raw);
    if (name == QLatin1String("USERPROFILE"))
        return paths.userProfileDir();
    if (name == QLatin1String("LOCALAPPDATA"))
        return paths.localApplicationDataDir();
    return std::nullopt;
}

std::optional<QString> SystemEnvironment::hostName() const
{
    const QString name = QSysInfo::machineHostName();
    if (name.isNull())
        return std::nullopt;
    return name;
}

QString SystemEnvironment::executablePath() const
{
    // Qt knows the file path only once an application object exists; before that the link in /proc
    // is resolved.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace korvane
