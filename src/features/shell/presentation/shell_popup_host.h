#pragma once

#include "core/common/lifetime_guard.h"
#include "core/intents/shell_action.h"
#include "features/sync/domain/shell_share_target.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;

namespace korvane {

class ProgressRing;

// The page the compact pop-up window shows while an Explorer action's dialog is up:
// the cloud, the name and a progress circle, centred on the surface colour, over the
// whole window. After its first frame it runs its step once, then closes itself; a
// step that throws closes it too, and the error is only logged.
class ShellPopupHost : public QWidget {
    Q_OBJECT
public:
    using Step = std::function<QCoro::Task<>(QPointer<ShellPopupHost> host)>;

    static constexpr int kIconSize = 40;
    static constexpr int kProgressSize = 20;

    ShellPopupHost(ShellAction action, ShellShareTarget target, Step step, QWidget* window);

    ShellAction action() const { return m_action; }
    const ShellShareTarget& target() const { return m_target; }

    // Covers the window and runs the step after the next turn of the event loop.
    void start();
    // Closes the page (once); the host is deleted soon after.
    void closePage();

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> runStep();
    void restyle();

    ShellAction m_action;
    ShellShareTarget m_target;
    Step m_step;
    QLabel* m_icon;
    QLabel* m_name;
    ProgressRing* m_progress;
    bool m_closed = false;
    LifetimeGuard m_guard;
};

} // namespace korvane
