#pragma once

#include <QWidget>

namespace korvane {

class AppIconButton;
class NavigationHistoryCubit;

// "Précédent" and "Suivant" through the folder history, each enabled when the history
// can move that way; nothing is shown when it can move neither way.
class NavHistoryButtons : public QWidget {
    Q_OBJECT
public:
    explicit NavHistoryButtons(NavigationHistoryCubit& history, QWidget* parent = nullptr);

Q_SIGNALS:
    void backRequested();
    void forwardRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    NavigationHistoryCubit& m_history;
    AppIconButton* m_back;
    AppIconButton* m_forward;
};

} // namespace korvane
