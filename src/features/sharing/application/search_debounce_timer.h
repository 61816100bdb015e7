#pragma once

#include <QObject>
#include <functional>

class QTimer;

namespace korvane {

// The one pending delay of a search that waits for a pause in typing. Starting it again
// replaces the pending run. Tests drive it by hand.
class SearchDebounceTimer {
public:
    virtual ~SearchDebounceTimer() = default;
    virtual void start(int ms, std::function<void()> run) = 0;
    virtual void cancel() = 0;
};

// Qt's single-shot timer.
class QtSearchDebounceTimer final : public SearchDebounceTimer {
public:
    QtSearchDebounceTimer();
    ~QtSearchDebounceTimer() override;

    void start(int ms, std::function<void()> run) override;
    void cancel() override;

private:
    QTimer* m_timer;
    std::function<void()> m_run;
};

} // namespace korvane
