#pragma once

#include "platform_adapter/environment.h"

#include <QHash>
#include <QStringList>

namespace korvane {

// An environment set up by a test; it records the names of the variables read.
//   FakeEnvironment env;
//   env.set("USERPROFILE", "C:\\Users\\alice");
//   env.setHostName(std::nullopt); // the host name cannot be read
class FakeEnvironment final : public Environment {
public:
    void set(const QString& name, const QString& value) { m_variables.insert(name, value); }
    void unset(const QString& name) { m_variables.remove(name); }
    void setHostName(std::optional<QString> name) { m_hostName = std::move(name); }
    void setExecutablePath(const QString& path) { m_executablePath = path; }

    std::optional<QString> variable(const QString& name) const override;
    std::optional<QString> hostName() const override { return m_hostName; }
    QString executablePath() const override { return m_executablePath; }

    const QStringList& readVariables() const { return m_reads; }

private:
    QHash<QString, QString> m_variables;
    std::optional<QString> m_hostName = QStringLiteral("test-host");
    QString m_executablePath = QStringLiteral("/opt/korvane/korvane_app");
    mutable QStringList m_reads;
};

} // namespace korvane
