#pragma once

#include <QList>
#include <QPointer>
#include <QStackedWidget>

namespace korvane {

// The settings' own page stack: a page pushed over another covers it, and going back
// shows the one below again as it was left (a search text, a scroll position, and the
// focus on the entry that opened the page, so the keyboard goes on from there).
class SettingsNavigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit SettingsNavigator(QWidget* root, QWidget* parent = nullptr);

    // The nearest navigator above a widget, or none.
    static SettingsNavigator* of(const QWidget* widget);

    void push(QWidget* page);
    // Drops the top page; the root stays.
    void pop();
    bool canPop() const { return count() > 1; }

private:
    // Per pushed page, the widget that had the focus below it when it was pushed.
    QList<QPointer<QWidget>> m_focusBelow;
};

} // namespace korvane
