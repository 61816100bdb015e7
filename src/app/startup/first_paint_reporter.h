#pragma once

#include <QObject>

namespace korvane {

// Writes "first-paint" on standard output once the first window has painted, for the
// start-up benchmark (enabled by KORVANE_REPORT_FIRST_PAINT).
class FirstPaintReporter : public QObject {
    Q_OBJECT

public:
    explicit FirstPaintReporter(QObject* parent = nullptr);

    static bool isRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_reported = false;
};

} // namespace korvane
