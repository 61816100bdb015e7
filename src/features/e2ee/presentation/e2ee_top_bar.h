#pragma once

#include <QWidget>
#include <functional>

class QHBoxLayout;

namespace korvane {

// The top bar of the encryption keys screens: a back arrow when there is somewhere to
// go back to, the title, and trailing actions.
class E2eeTopBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;

    // A null goBack shows no back arrow.
    E2eeTopBar(const QString& title, std::function<void()> goBack, QWidget* parent = nullptr);

    void addAction(QWidget* action);

private:
    QHBoxLayout* m_row;
};

} // namespace korvane
