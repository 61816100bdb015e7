#pragma once

#include "features/drives/domain/drive.h"

#include <QAbstractButton>

namespace korvane {

// One drive to pick in the drive selector: a person or business avatar, the name (or
// "Mon drive personnel" / "Drive organisation" when it has none), the used and total
// sizes with the usage in percent, a usage bar (orange above 75 %, the error colour
// above 90 %) and a chevron. Reports a press with clicked().
class DriveSelectorCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 76;

    explicit DriveSelectorCard(const Drive& drive, QWidget* parent = nullptr);

    const Drive& drive() const { return m_drive; }
    static QString titleFor(const Drive& drive);
    static QString usageText(const Drive& drive);
    // The bar's colour role for a usage ratio: "error", "orange" or "primary".
    static QString usageLevel(double ratio);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Drive m_drive;
    bool m_hovered = false;
};

} // namespace korvane
