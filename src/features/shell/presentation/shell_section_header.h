#pragma once

#include <QAbstractButton>

namespace korvane {

// A section title of the sidebar or the rail: upper-cased, small, spaced and muted. A
// collapsible one shows a chevron (down while expanded) and flips on a tap.
class ShellSectionHeader : public QAbstractButton {
    Q_OBJECT
public:
    ShellSectionHeader(const QString& title, bool collapsible, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    QSize sizeHint() const override;

Q_SIGNALS:
    void expandedChanged(bool expanded);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    bool m_collapsible;
    bool m_expanded = true;
};

} // namespace korvane
