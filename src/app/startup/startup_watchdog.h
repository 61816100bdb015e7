#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

namespace korvane {

// Watches start-up from its first step until the application's view is in the window.
// A step still running after `releaseAfter` is logged by name and reported with
// stalled(): start-up then lets go of the work it holds until the first frame, which a
// step awaiting it would otherwise wait on for ever. A step still running after
// `noticeAfter` is reported with stuck(), so that the user is told rather than left with
// a spinner.
class StartupWatchdog final : public QObject {
    Q_OBJECT
public:
    struct Waits {
        std::chrono::milliseconds releaseAfter { 5000 };
        std::chrono::milliseconds noticeAfter { 20'000 };
    };

    explicit StartupWatchdog(Waits waits, QObject* parent = nullptr);

    // The step start-up runs from now on; the waits count from the first step.
    void enter(const QString& step);
    // The view is up: nothing is reported any more.
    void finish();

    const QString& currentStep() const { return m_step; }
    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    void stalled(const QString& step);
    void stuck(const QString& step);

private:
    QString m_step;
    bool m_finished = false;
    bool m_started = false;
    QTimer m_release;
    QTimer m_notice;
    Waits m_waits;
};

} // namespace korvane
