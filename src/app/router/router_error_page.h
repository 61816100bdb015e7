#pragma once

#include <QWidget>

class QLabel;

namespace korvane {

class AppButton;

// Shown for a location no route knows, with a way back home.
class RouterErrorPage : public QWidget {
    Q_OBJECT
public:
    explicit RouterErrorPage(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void goHome();
    void restyle();

    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_message;
    AppButton* m_home;
    bool m_restyling = false;
};

} // namespace korvane
