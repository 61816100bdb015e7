#pragma once

#include <QByteArray>
#include <QObject>

namespace korvane {

// Writes "first-paint" on standard output once the first window has painted, for the
// start-up benchmark (enabled by KORVANE_REPORT_FIRST_PAINT; with the value "stop" the
// process stops itself once the last line is written). With KORVANE_REPORT_PAINT_OF
// naming a widget class (for example "korvane::LoginPage"), it also writes "painted" once
// a widget of that class, or inside one, has painted: the screen the user waits for may
// come after a splash.
class FirstPaintReporter : public QObject {
    Q_OBJECT

public:
    explicit FirstPaintReporter(QObject* parent = nullptr);

    static bool isRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isInsideAwaitedClass(const QObject* painted) const;
    void report(const char* line, bool last);

    bool m_reportedFirst = false;
    bool m_reportedAwaited = false;
    QByteArray m_awaitedClass;
};

} // namespace korvane
