#include "platform_adapter/system_environment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

namespace korvane {

std::optional<QString> SystemEnvironment::variable(const QString& name) const
{
    const QByteArray key = name.toLocal8Bit();
    if (!qEnvironmentVariableIsSet(key.constData()))
        return std::nullopt;
    return qEnvironmentVariable(key.constData());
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
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace korvane
