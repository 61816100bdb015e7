#pragma once

#include <QWidget>

class QLabel;

namespace korvane {

class ActiveDriveCubit;

// The band above the listing while an organisation's drive is open: its name, and a
// way back to the personal drive. Nothing for any other drive.
class WorkspaceBanner : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceBanner(ActiveDriveCubit& activeDrive, QWidget* parent = nullptr);

Q_SIGNALS:
    void personalDriveRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void restyle();

    ActiveDriveCubit& m_activeDrive;
    QLabel* m_icon;
    QLabel* m_text;
};

} // namespace korvane
