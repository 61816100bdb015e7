#pragma once

#include "design_system/support/app_icon.h"
#include "design_system/support/keyboard_focus.h"

#include <QAbstractButton>
#include <optional>

class QAbstractScrollArea;
class QAction;
class QKeyEvent;

namespace korvane {

// One row of the sidebar or the context rail: a 20-pixel icon, the label and an
// optional badge, with rounded corners. Selected rows (sidebar) take the primary
// colour on the highest container; emphasised rows (rail) sit on the primary container
// with a thin primary border; alert rows draw in the error colour. Labels are plain
// text, whatever their source.
class ShellNavRow : public QAbstractButton {
    Q_OBJECT
public:
    ShellNavRow(AppIconGlyph glyph, const QString& label, QWidget* parent = nullptr);
    // The entry of a shell command: its text, glyph and enabled state, now and whenever
    // the action changes; a click triggers it. Whether it shows stays with the surface,
    // which may fold rows away.
    static ShellNavRow* forAction(QAction* action, QWidget* parent);

    void setGlyph(AppIconGlyph glyph);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setEmphasised(bool emphasised);
    bool isEmphasised() const { return m_emphasised; }
    void setAlert(bool alert);
    bool isAlert() const { return m_alert; }
    void setBadge(const std::optional<QString>& badge);
    std::optional<QString> badge() const { return m_badge; }
    // Rail labels may take two lines; sidebar labels one, cut with an ellipsis.
    void setMaxLines(int lines);

    // The colour the label and the icon are drawn in.
    QColor foregroundColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The keys of a row of the frame's surfaces: arrows alone step between the rows of
    // its surface and stop at its ends (Tab leaves it), Enter presses the row as Space
    // does, and an arrow held with Alt is the window's way back or forward, passed on
    // untouched. True when the row took the key.
    static bool takeRowKey(QAbstractButton* row, QKeyEvent* event);
    // Makes the widget a surface of rows (the sidebar, the rail, the drawer) for the
    // arrows. Its scroll area takes no focus from a click, so a press on a row leaves the
    // focus where the user's work is, and it passes modified arrows on (passModifiedArrows).
    static void makeRowSurface(QWidget* surface, QAbstractScrollArea* area);
    // A scroll area scrolls on arrows whatever the modifiers; around rows it hands an
    // arrow held with Alt (or another modifier) to its parent instead, so the key still
    // reaches the frame's way back.
    static void passModifiedArrows(QAbstractScrollArea* area);

Q_SIGNALS:
    // After `clicked`, when the click came from the pointer rather than the keys.
    void clickedWithPointer();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    AppIconGlyph m_glyph;
    bool m_selected = false;
    bool m_emphasised = false;
    bool m_alert = false;
    bool m_hovered = false;
    int m_maxLines = 1;
    int m_clicks = 0;
    KeyboardFocusRing m_ring;
    std::optional<QString> m_badge;
};

} // namespace korvane
