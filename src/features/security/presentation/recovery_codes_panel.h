#pragma once

#include <QStringList>
#include <QWidget>

namespace korvane {

class TimerSource;

// The recovery codes just issued, shown once: they live in this panel only and go with it.
class RecoveryCodesPanel : public QWidget {
    Q_OBJECT
public:
    RecoveryCodesPanel(const QStringList& codes, TimerSource* clipboardTimers, QWidget* parent = nullptr);

Q_SIGNALS:
    void acknowledged();
};

} // namespace korvane
