#pragma once

#include <QString>

#include <stdexcept>

namespace korvane {

// An invalid argument, naming the argument and the value given (used for build-time
// settings that are only checked when the service that needs them is built).
class ArgumentError : public std::invalid_argument {
public:
    ArgumentError(QString name, QString invalidValue, QString message)
        : std::invalid_argument(message.toStdString())
        , m_name(std::move(name))
        , m_invalidValue(std::move(invalidValue))
        , m_message(std::move(message))
    {
    }

    const QString& name() const { return m_name; }
    const QString& invalidValue() const { return m_invalidValue; }
    const QString& message() const { return m_message; }

private:
    QString m_name;
    QString m_invalidValue;
    QString m_message;
};

} // namespace korvane
