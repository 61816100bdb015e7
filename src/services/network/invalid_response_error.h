#pragma once

#include <QString>
#include <stdexcept>

namespace korvane {

// An answer of the service that a remote data source cannot read (an empty body where
// an object was expected). Not a Failure: it reaches callers as it is.
class InvalidResponseError : public std::runtime_error {
public:
    explicit InvalidResponseError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace korvane
