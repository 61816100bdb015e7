#pragma once

#include <QWidget>

class QAbstractButton;
class QGridLayout;
class QHBoxLayout;

namespace korvane {

class ShareElidedLabel;

// The top of a shared folder: its tile, its name, the facts under it and the actions the
// link allows. The actions sit at the end of the name's row while the name and the facts
// fit whole beside them, and drop to a row of their own under the name otherwise, so
// neither is ever cut by a button; what does not fit even the whole width ends with an
// ellipsis and is whole in its tooltip.
class PublicFolderHeader : public QWidget {
    Q_OBJECT
public:
    explicit PublicFolderHeader(QWidget* parent = nullptr);

    void setTexts(const QString& name, const QString& facts);
    // The button goes after the actions added before; it is laid out with them whether
    // shown or not, and counts only while shown. Enter presses it, as Space does.
    void addAction(QAbstractButton* button);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    bool actionsFitBesideNames() const;

    QWidget* m_tile;
    ShareElidedLabel* m_name;
    ShareElidedLabel* m_facts;
    QWidget* m_actions;
    QHBoxLayout* m_actionRow;
    QGridLayout* m_grid;
    bool m_actionsBelow = false;
};

} // namespace korvane
