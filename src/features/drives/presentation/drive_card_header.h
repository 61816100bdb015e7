#pragma once

#include "design_system/support/app_icon.h"

#include <QAbstractButton>
#include <functional>

class QMenu;

namespace korvane {

class AppIconButton;

// The top of a drive card: the drive's icon and name (plain text, one line, cut with an
// ellipsis) and the card's action menu. Clicking it, or the menu's one entry, opens
// the drive.
class DriveCardHeader : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;

    DriveCardHeader(AppIconGlyph glyph, const QString& name, std::function<void()> open, QWidget* parent = nullptr);

    AppIconGlyph glyph() const { return m_glyph; }
    const QString& name() const { return m_name; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshMenuIcons();

    AppIconGlyph m_glyph;
    QString m_name;
    AppIconButton* m_menuButton;
    QMenu* m_menu;
    bool m_hovered = false;
};

} // namespace korvane
