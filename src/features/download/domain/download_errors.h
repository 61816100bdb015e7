#pragma once

#include <QString>
#include <stdexcept>

namespace korvane {

// A download that another attempt would not save (a content hash that does not match,
// an empty answer); its message is the task's error text.
class DownloadStateError : public std::runtime_error {
public:
    explicit DownloadStateError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A local file of the download could not be written, read, moved or measured as
// expected: worth another attempt.
class DownloadFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The service's answer could not be taken as the content asked for (a partial answer
// to a request for the whole file): worth another attempt, like a broken connection.
class DownloadProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace korvane
