#pragma once

#include <QWidget>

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

    QToolButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    DeviceIntegrityCubit& m_cubit;
    QToolButton* m_close = nullptr;
};

} // namespace korvane
