#include "app/startup/first_paint_reporter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <cstdio>

namespace korvane {

FirstPaintReporter::FirstPaintReporter(QObject* parent)
    : QObject(parent)
    , m_awaitedClass(qgetenv("KORVANE_REPORT_PAINT_OF"))
{
    m_reportedAwaited = m_awaitedClass.isEmpty();
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaintReporter::isRequested()
{
    return qEnvironmentVariableIsSet("KORVANE_REPORT_FIRST_PAINT");
}

bool FirstPaintReporter::isInsideAwaitedClass(const QObject* painted) const
{
    for (const QObject* object = painted; object; object = object->parent()) {
        if (object->inherits(m_awaitedClass.constData()))
            return true;
    }
    return false;
}

void FirstPaintReporter::report(const char* line, bool last)
{
    // Queued: the frame is flushed once this paint pass has finished.
    const bool stop = last && qgetenv("KORVANE_REPORT_FIRST_PAINT") == "stop";
    QTimer::singleShot(0, this, [line, stop] {
        std::fputs(line, stdout);
        std::fflush(stdout);
        // Stopped, the process shows the benchmark what it holds at this very moment,
        // before the work deferred until after the first frame starts.
        if (stop)
            ::raise(SIGSTOP);
    });
}

bool FirstPaintReporter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
        if (!m_reportedFirst) {
            m_reportedFirst = true;
            report("first-paint\n", m_reportedAwaited);
        }
        if (!m_reportedAwaited && isInsideAwaitedClass(watched)) {
            m_reportedAwaited = true;
            report("painted\n", true);
        }
        if (m_reportedFirst && m_reportedAwaited)
            QCoreApplication::instance()->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_first_paint_reporter.cpp"
