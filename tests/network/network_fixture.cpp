/*
 * Captures Qt log lines by swapping the process-wide message handler, and turns a task's thrown
 * Failure into a value.
 */
#include "network_fixture.h"

#include <QTest>

namespace korvane::test {

namespace {
// Qt's handler is a plain function without an object, so it finds the capture here. There is one
// slot: captures must not overlap.
LogCapture* activeCapture = nullptr;
}

LogCapture::LogCapture(const char* category) : m_category(category)
{
    activeCapture = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    activeCapture = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (activeCapture
        && (activeCapture->m_category.isEmpty()
            || (context.category && activeCapture->m_category == context.category))) {
        activeCapture->m_lines.append(message);
        return;
    }
    if (activeCapture && activeCapture->m_previous)
        activeCapture->m_previous(type, context, message);
}

std::optional<Failure> failureOf(QCoro::Task<HttpResponse> task)
{
    try {
        // The response is dropped; exceptions other than Failure pass through to the caller.
        runTask(std::move(task));
    } catch (const Failure& failure) {
        return failure;
    }
    return std::nullopt;
}

} // namespace korvane::test
