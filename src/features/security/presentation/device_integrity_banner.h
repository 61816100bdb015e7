#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QToolButton;

namespace korvane {

class DeviceIntegrityCubit;

// A full-width warning above every page while the device is known to be compromised and
// the user has not closed it; otherwise hidden, taking no space.
class DeviceIntegrityBanner : public QWidget {
    Q_OBJECT
public:
    static inline const QString message
        = QStringLiteral("Appareil compromis détecté (root / jailbreak). Vos données pourraient être exposées.");

    explicit DeviceIntegrityBanner(DeviceIntegrityCubit& cubit, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();
    void follow();

    DeviceIntegrityCubit& m_cubit;
    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
    QToolButton* m_close = nullptr;
    QColor m_background;
};

} // namespace korvane
