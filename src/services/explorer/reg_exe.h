#pragma once

#include "services/explorer/registry_operation.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <optional>

namespace korvane {

class ProcessRunner;

// The system's reg.exe, one value per run, started with an argument list and waited
// for. Every answer is a plain success flag: a run that cannot start, or ends with an
// exit code the operation does not accept, is a failure; nothing throws.
class RegExe {
public:
    static inline const QString program = QStringLiteral("reg.exe");

    explicit RegExe(ProcessRunner& runner);

    // "add", key, "/v" name or "/ve", "/t" type, "/d" data, "/f"; exit code 0.
    QCoro::Task<bool> write(RegistryOperation operation);
    // Every write in order, each one even after a failure; true when all succeeded.
    QCoro::Task<bool> writeAll(QList<RegistryOperation> operations);
    // "delete", key, "/f"; exit code 0, or 1 when the key was not there.
    QCoro::Task<bool> deleteKey(QString key);
    // "delete", key, "/v" name, "/f"; exit code 0, or 1 when the value was not there.
    QCoro::Task<bool> deleteValue(QString key, QString valueName);
    // "query", key, "/ve"; exit code 0 (the key has a default value).
    QCoro::Task<bool> hasDefaultValue(QString key);

    static QStringList writeArguments(const RegistryOperation& operation);

private:
    // The exit code of a finished run; nothing when it did not start or did not end.
    QCoro::Task<std::optional<int>> exitCodeOf(QStringList arguments);

    ProcessRunner& m_runner;
};

} // namespace korvane
