#pragma once

#include "services/network/http_client.h"
#include "shared_models/failure.h"
#include "support/run_task.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace korvane::test {

// Records the log lines of one category while alive (other categories go on as usual);
// with nullptr, of every category.
class LogCapture {
public:
    explicit LogCapture(const char* category);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return m_lines; }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QByteArray m_category;
    QStringList m_lines;
    QtMessageHandler m_previous;
};

// Runs the task and returns the Failure it threw (none when it succeeded).
std::optional<Failure> failureOf(QCoro::Task<HttpResponse> task);

} // namespace korvane::test
