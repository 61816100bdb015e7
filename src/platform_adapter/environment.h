#pragma once

#include <QString>
#include <optional>

namespace korvane {

// What the process learns from its surroundings: environment variables, the computer's
// host name and where its own executable lies.
class Environment {
public:
    virtual ~Environment() = default;

    // The variable's value, or nothing when it is not set (set but empty gives "").
    virtual std::optional<QString> variable(const QString& name) const = 0;
    // The computer's host name; nothing when it cannot be read.
    virtual std::optional<QString> hostName() const = 0;
    // Absolute path of the running executable.
    virtual QString executablePath() const = 0;

    // The variable's value, or fallback when it is not set.
    QString variableOr(const QString& name, const QString& fallback = {}) const;
    // USERNAME, else USER, else "" (a variable set to the empty text counts as unset).
    QString userName() const;
};

} // namespace korvane
