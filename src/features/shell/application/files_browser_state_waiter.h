#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace korvane {

class FilesBrowserBloc;

// Waits until the file browser's state satisfies a condition (checked at once and at
// every change), or the time limit passes.
class FilesBrowserStateWaiter : public QObject {
    Q_OBJECT
public:
    using Condition = std::function<bool(const FilesBrowserBloc& browser)>;

    FilesBrowserStateWaiter(
        FilesBrowserBloc& browser, Condition condition, std::chrono::milliseconds limit, QObject* parent = nullptr);

    // True when the condition held in time.
    QCoro::Task<bool> wait();

Q_SIGNALS:
    void ended();

private:
    void check();
    void finish(bool met);

    FilesBrowserBloc& m_browser;
    Condition m_condition;
    QTimer m_timer;
    std::optional<bool> m_result;
};

} // namespace korvane
