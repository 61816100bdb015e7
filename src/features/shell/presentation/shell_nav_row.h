#pragma once

#include "design_system/support/app_icon.h"

#include <QAbstractButton>
#include <optional>

class QAction;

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    AppIconGlyph m_glyph;
    bool m_selected = false;
    bool m_emphasised = false;
    bool m_alert = false;
    bool m_hovered = false;
    int m_maxLines = 1;
    std::optional<QString> m_badge;
};

} // namespace korvane
