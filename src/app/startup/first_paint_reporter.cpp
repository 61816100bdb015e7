#include "app/startup/first_paint_reporter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace korvane {

FirstPaintReporter::FirstPaintReporter(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaintReporter::isRequested()
{
    return qEnvironmentVariableIsSet("KORVANE_REPORT_FIRST_PAINT");
}

bool FirstPaintReporter::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_reported && event->type() == QEvent::Paint && watched->isWidgetType()) {
        m_reported = true;
        QCoreApplication::instance()->removeEventFilter(this);
        // Queued: the frame is flushed once this paint pass has finished.
        QTimer::singleShot(0, this, [] {
            std::fputs("first-paint\n", stdout);
            std::fflush(stdout);
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_first_paint_reporter.cpp"
