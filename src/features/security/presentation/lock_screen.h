#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace korvane {

class AppLockCubit;

// Covers the whole window while the application is locked; tries to unlock once by
// itself after it first shows, then on each press of its button.
class LockScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString failureText = QStringLiteral("Échec de l'authentification");

    explicit LockScreen(AppLockCubit& cubit, QWidget* parent = nullptr);

    void tryUnlock();

    bool isBusy() const { return m_busy; }
    QString errorText() const;
    QPushButton* unlockButton() const { return m_button; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setBusy(bool busy);
    void setErrorText(const QString& text);

    AppLockCubit& m_cubit;
    QLabel* m_error = nullptr;
    QPushButton* m_button = nullptr;
    bool m_busy = false;
    bool m_triedOnFirstShow = false;
};

} // namespace korvane
