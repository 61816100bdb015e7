#pragma once

#include <QObject>
#include <functional>

namespace korvane {

// Holds back work that the first screen does not need (loading the network-information
// plug-ins, for one) until start-up opens it, once the window has painted its first
// frame. A gate made open runs work at once: programs without that start-up (tests,
// tools, the uninstall cleanup) see no difference.
class DeferredStartGate final : public QObject {
    Q_OBJECT
public:
    enum class Initially { Open, Closed };

    explicit DeferredStartGate(Initially initially = Initially::Open, QObject* parent = nullptr);

    bool isOpen() const { return m_open; }

    // Runs work now when the gate is open, else when it opens, unless context has been
    // destroyed by then.
    void whenOpen(QObject* context, std::function<void()> work);

    // Opens the gate and runs what waited, in the order it was asked; later calls do nothing.
    void open();

Q_SIGNALS:
    void opened();

private:
    bool m_open;
};

} // namespace korvane
