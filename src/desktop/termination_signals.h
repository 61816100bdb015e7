#pragma once

#include <QObject>

class QSocketNotifier;

namespace korvane {

// The session's requests to end the process (SIGTERM at logout or shutdown, SIGHUP when
// the terminal goes, SIGINT from the keyboard), turned into an ordinary event of the
// main loop: the application then quits as from its tray, and what it holds in memory
// (the mirror's mappings, queued journal writes) reaches the disk instead of dying with
// the process. One instance at a time; the previous handlers come back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the handlers could not be installed (the signals then keep their
    // default action).
    bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void requested(int signalNumber);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace korvane
