#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QPushButton;

namespace korvane {

class AppLockCubit;

// Covers the whole window, in the theme's colours, while the application is locked; tries to unlock once by
// itself after it first shows, then on each press of its button.
class LockScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString failureText = QStringLiteral("Échec de l'authentification");

    explicit LockScreen(AppLockCubit& cubit, QWidget* parent = nullptr);

    void tryUnlock();

    bool isBusy() const { return m_busy; }
    QString errorText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTheme();
    void setBusy(bool busy);
    void setErrorText(const QString& text);

    AppLockCubit& m_cubit;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_button = nullptr;
    QColor m_surface;
    bool m_busy = false;
    bool m_triedOnFirstShow = false;
};

} // namespace korvane
