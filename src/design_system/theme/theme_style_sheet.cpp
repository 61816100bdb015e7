/*
 * Turns a theme into one Qt style sheet by appending blocks of rules and filling their numbered
 * placeholders with colours. Two small helpers turn colours into text, optionally with a given
 * opacity, and surfaces shared by several blocks are computed once at the start. The result
 * depends on nothing but the theme, so equal themes give equal text, which ThemeApplier::apply
 * relies on to skip repeated work. Within a block, order matters: of two equally specific rules
 * that match, Qt lets the later one win.
 */
#include "design_system/theme/theme_style_sheet.h"

#include "design_system/theme/app_theme.h"

#include <QColor>

namespace korvane {

// Alpha is written on the same 0 to 255 scale as the other channels, so opaque 0x0C60F7 becomes
// "rgba(12, 96, 247, 255)".
QString ThemeStyleSheet::rgba(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QString ThemeStyleSheet::generate(const AppTheme& theme)
{
    const ColorScheme& c = theme.colors();
    // A negative alpha means the colour keeps its own opacity. Zero is a real value and is passed
    // on to withAlpha.
    const auto col
        = [](const QColor& color, qreal alpha = -1) { return rgba(alpha < 0 ? color : withAlpha(color, alpha)); };
    const QString windowBg = col(theme.windowBackground());
    // The same choice as QPalette::Base in AppTheme::palette; change both together, or styled
    // fields and widgets painted from the palette will differ.
    const QString fieldBg = col(c.isDark() ? c.surfaceContainerLow : c.surfaceContainerLowest);

    // Placeholders are filled per block, so numbering restarts at %1 in each. One arg call takes
    // at most nine strings here, so the push button block uses two: the first fills %1 to %9, the
    // second the remaining %10 to %12. The scroll bars keep a fixed 10 px extent and change only
    // their margins: 10 - 2 - 2 gives the 6 px thumb, 10 - 1 - 1 the hovered 8 px, so hovering
    // does not move the content beside them.
    QString qss;
    qss += QStringLiteral(R"(
QToolTip { background-color: %1; color: %2; border: none; border-radius: 6px; padding: 5px 8px; font-size: 12px; }
)")
               .arg(col(c.inverseSurface), col(c.onInverseSurface));

    // Thumb always visible, 6 px thick, 8 px while hovered, corners 4.
    qss += QStringLiteral(R"(
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 2px; border: none; }
QScrollBar:vertical:hover { margin: 2px 1px 2px 1px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px 2px 2px 2px; border: none; }
QScrollBar:horizontal:hover { margin: 1px 2px 1px 2px; }
QScrollBar::handle { background: %1; border-radius: 3px; }
QScrollBar::handle:hover { background: %2; border-radius: 4px; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QAbstractScrollArea::corner { background: transparent; }
)")
               .arg(col(c.onSurfaceVariant, 0.4), col(c.onSurfaceVariant, 0.55));

    // Menus and the menu bar share the text colour %3 and the highlight %4, a faint layer of the
    // text colour that works in both light and dark schemes. The bar takes the window background
    // so that it blends in, while popup menus use the surface colour with an outline.
    qss += QStringLiteral(R"(
QMenu { background-color: %1; border: 1px solid %2; border-radius: 10px; padding: 6px; }
QMenu::item { color: %3; padding: 7px 28px 7px 12px; border-radius: 6px; background: transparent; }
QMenu::item:selected { background-color: %4; }
QMenu::item:disabled { color: %5; }
QMenu::separator { height: 1px; background: %2; margin: 5px 6px; }
QMenu::icon { padding-left: 10px; }
QMenuBar { background-color: %6; color: %3; border: none; padding: 2px 4px; }
QMenuBar::item { background: transparent; padding: 6px 10px; border-radius: 6px; }
QMenuBar::item:selected { background-color: %4; }
)")
               .arg(col(c.surface), col(c.outlineVariant), col(c.onSurface), col(c.onSurface, 0.08),
                   col(c.onSurface, 0.38), windowBg);

    // Padding shrinks as the focus border grows, so the text does not jump: 1 + 9 equals 2 + 8
    // vertically, and 1 + 13 equals 2 + 12 horizontally. The default push button further down
    // balances its missing border the same way, with 9 and 17 px instead of 8 and 16. Selected
    // text keeps its normal colour because the selection behind it is translucent. A field opts
    // out of the frame through the object name korvaneBareField, whose selector outranks the plain
    // type rules.
    qss += QStringLiteral(R"(
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QDateTimeEdit {
  background-color: %1; color: %2; border: 1px solid %3; border-radius: 12px; padding: 9px 13px;
  selection-background-color: %4; selection-color: %2; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QDateTimeEdit:focus {
  border: 2px solid %5; padding: 8px 12px; }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled { color: %6; border-color: %7; }
QLineEdit#korvaneBareField, QPlainTextEdit#korvaneBareField {
  background: transparent; border: none; padding: 0px; border-radius: 0px; }
QPlainTextEdit#korvaneBareField:focus, QLineEdit#korvaneBareField:focus { border: none; padding: 0px; }
)")
               .arg(fieldBg, col(c.onSurface), col(c.outlineVariant), col(c.primary, 0.28), col(c.primary),
                   col(c.onSurface, 0.38), col(c.onSurface, 0.12));

    // Qt's own push buttons (message boxes, button boxes) look like outlined buttons;
    // the default one like a filled button.
    qss += QStringLiteral(R"(
QPushButton { background-color: transparent; color: %1; border: 1px solid %2; border-radius: 10px;
  padding: 8px 16px; min-height: 20px; font-weight: 600; }
QPushButton:hover { background-color: %3; }
QPushButton:pressed { background-color: %4; }
QPushButton:default { background-color: %1; color: %5; border: none; padding: 9px 17px; }
QPushButton:disabled { color: %6; border-color: %7; background-color: transparent; }
QToolButton { background: transparent; border: none; border-radius: 8px; padding: 8px; color: %8; }
QToolButton:hover { background-color: %9; }
QToolButton:pressed { background-color: %10; }
QToolButton:checked { background-color: %11; color: %12; }
QToolButton:disabled { color: %6; }
)")
               .arg(col(c.primary), col(c.outline), col(c.primary, 0.08), col(c.primary, 0.12), col(c.onPrimary),
                   col(c.onSurface, 0.38), col(c.onSurface, 0.12), col(c.onSurfaceVariant), col(c.onSurface, 0.08))
               .arg(col(c.onSurface, 0.12), col(c.primaryContainer), col(c.onPrimaryContainer));

    // Frame shapes 4 and 5 are QFrame's horizontal and vertical lines. Both first get a maximum
    // height of 1 px; the later rule for shape 5 lifts that to Qt's largest widget size and limits
    // the width instead, so it must stay after the shared one. Unselected tabs carry a transparent
    // 2 px bottom border, which keeps their height equal to that of the selected tab with its
    // coloured line. The selected item rule follows the hover rule so that a selected row keeps
    // its background under the mouse. Progress bars hide their percentage by drawing the text
    // transparent.
    qss += QStringLiteral(R"(
QAbstractItemView { background-color: transparent; color: %1; border: none; outline: 0;
  selection-background-color: %2; selection-color: %1; alternate-background-color: %6; }
QListView::item, QTreeView::item, QTableView::item { padding: 4px 12px; border-radius: 8px; }
QListView::item:hover, QTreeView::item:hover, QTableView::item:hover { background-color: %3; }
QListView::item:selected, QTreeView::item:selected, QTableView::item:selected { background-color: %2; color: %1; }
QHeaderView { background: transparent; border: none; }
QHeaderView::section { background-color: transparent; color: %4; border: none; border-bottom: 1px solid %5;
  padding: 6px 12px; font-weight: 600; }
QSplitter::handle { background-color: %5; }
QSplitter::handle:horizontal { width: 1px; }
QSplitter::handle:vertical { height: 1px; }
QFrame[frameShape="4"], QFrame[frameShape="5"] { color: %5; background-color: %5; border: none;
  max-height: 1px; }
QFrame[frameShape="5"] { max-height: 16777215px; max-width: 1px; }
QProgressBar { background-color: %7; border: none; border-radius: 2px; max-height: 4px; text-align: center; color: transparent; }
QProgressBar::chunk { background-color: %8; border-radius: 2px; }
QTabBar::tab { background: transparent; color: %4; padding: 8px 14px; border: none; border-bottom: 2px solid transparent; }
QTabBar::tab:selected { color: %8; border-bottom: 2px solid %8; }
QTabBar::tab:hover { color: %1; }
QTabWidget::pane { border: none; border-top: 1px solid %5; }
)")
               .arg(col(c.onSurface), col(c.primaryContainer, 0.3), col(c.onSurface, 0.05), col(c.onSurfaceVariant),
                   col(c.outlineVariant), col(c.surfaceContainerLow), col(c.surfaceContainerHighest), col(c.primary));
    // Top bars and status bars sit on the window background, flat.
    qss += QStringLiteral(R"(
QToolBar { background-color: %1; border: none; spacing: 4px; padding: 4px 8px; }
QToolBar::separator { background-color: %2; width: 1px; height: 1px; margin: 6px 4px; }
QStatusBar { background-color: %1; color: %3; border-top: 1px solid %2; }
QStatusBar::item { border: none; }
)")
               .arg(windowBg, col(c.outlineVariant), col(c.onSurfaceVariant));
    return qss;
}

} // namespace korvane
