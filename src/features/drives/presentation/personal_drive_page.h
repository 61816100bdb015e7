#pragma once

#include <QWidget>
#include <functional>

namespace korvane {

class ActiveDriveCubit;

// Switches the active drive to the user's personal drive, then returns to the file
// browser ("/"), after a snackbar when the switch failed.
class PersonalDrivePage : public QWidget {
    Q_OBJECT
public:
    static const QString kLoadingText;

    PersonalDrivePage(
        ActiveDriveCubit& activeDrive, std::function<void(const QString& location)> go, QWidget* parent = nullptr);

    // The load has been asked for (after the first frame).
    bool hasStarted() const { return m_started; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void start();
    void onStateChanged();
    void leave();

    ActiveDriveCubit& m_activeDrive;
    std::function<void(const QString&)> m_go;
    bool m_startScheduled = false;
    bool m_started = false;
    bool m_left = false;
};

} // namespace korvane
