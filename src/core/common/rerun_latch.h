#pragma once

namespace korvane {

// "Run again after this one": a job that must not run twice at once, where a request that
// arrives during a run is not dropped but folded into one more run once the current one
// ends (however many requests came meanwhile).
//
//     if (!m_rerun.begin())
//         co_return;                 // the running pass will go round once more
//     do {
//         ... co_await ...; if (!alive) co_return;
//     } while (m_rerun.again());
//
// A run abandoned because its owner died needs no cleanup: the latch dies with it. A run
// that stops early on a live owner calls stop() so the next request starts afresh.
class RerunLatch {
public:
    // True when the caller should run now; false when a run is going (it will run again).
    bool begin()
    {
        if (m_running) {
            m_again = true;
            return false;
        }
        m_running = true;
        m_again = false;
        return true;
    }
    // At the end of a run: true when requests came during it (the caller runs once more,
    // still counted as running); false ends the run.
    bool again()
    {
        if (m_again) {
            m_again = false;
            return true;
        }
        m_running = false;
        return false;
    }
    // Ends the run without honouring the requests that came during it.
    void stop()
    {
        m_running = false;
        m_again = false;
    }
    bool running() const { return m_running; }
    bool pending() const { return m_again; }

private:
    bool m_running = false;
    bool m_again = false;
};

} // namespace korvane
