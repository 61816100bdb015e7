/*
 * Lays out one button for each action whose command id is the key of a shell branch, and keeps the
 * buttons in step with the shell. A click triggers the action, and refresh() then marks the button
 * whose branch is the current one; a change of index from elsewhere reaches it through
 * currentIndexChanged. refreshVisibility() follows the actions instead, copying their text,
 * enabled state and visibility. m_buttons and m_actions are parallel lists, so they must be filled
 * together. The shell and the actions are not owned and must outlive the bar.
 */
#include "features/shell/presentation/bottom_navigation_bar.h"

#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_surfaces.h"
#include "design_system/theme/drive_text_levels.h"
#include "features/shell/presentation/shell_commands.h"
#include "router/shell_navigation.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <algorithm>
#include <utility>

namespace korvane {

BottomNavigationBar::BottomNavigationBar(ShellNavigation& shell, QList<QAction*> actions, QWidget* parent)
    : QWidget(parent)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("bottomNavigationBar"));
    setFixedHeight(64);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    // A branch the shell does not have gets no destination.
    QList<std::pair<int, QAction*>> destinations;
    for (QAction* action : std::as_const(actions)) {
        const int index = m_shell.branchIndexOfKey(ShellCommands::idOf(action));
        if (index >= 0)
            destinations.append({ index, action });
    }
    // Actions with the indices 2, -1, 0, 1 end up on the bar as 0, 1, 2; being stable, the sort
    // keeps two actions of one branch in their given order.
    std::stable_sort(
        destinations.begin(), destinations.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, action] : std::as_const(destinations)) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("bottomNav:") + m_shell.branchPath(index));
        button->setText(action->text());
        // The glyph and the branch index travel with the button as properties, which refresh()
        // reads back.
        button->setProperty("glyph", int(ShellCommands::glyphOf(action)));
        button->setProperty("branchIndex", index);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setCursor(Qt::PointingHandCursor);
        // A plain copy for the lambda: capturing a structured binding needs C++20.
        QAction* trigger = action;
        connect(button, &QToolButton::clicked, this, [this, trigger] {
            trigger->trigger();
            // A checkable button toggles itself on a click. Tapping the current branch would leave
            // it unchecked with no change of index to correct it, so the state is set again here.
            refresh();
        });
        connect(action, &QAction::changed, this, &BottomNavigationBar::refreshVisibility);
        row->addWidget(button);
        m_buttons.append(button);
        m_actions.append(action);
    }
    connect(&m_shell, &ShellNavigation::currentIndexChanged, this, &BottomNavigationBar::refresh);
    refreshVisibility();
    refresh();
}

void BottomNavigationBar::refreshVisibility()
{
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        QToolButton* button = m_buttons.at(i);
        const QAction* action = m_actions.at(i);
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
        if (button->isVisibleTo(this) != action->isVisible())
            button->setVisible(action->isVisible());
    }
}

QToolButton* BottomNavigationBar::destination(const QString& path) const
{
    for (QToolButton* button : m_buttons) {
        // Only the object name is compared, so a hidden destination is found too.
        if (button->objectName() == QStringLiteral("bottomNav:") + path)
            return button;
    }
    return nullptr;
}

void BottomNavigationBar::refresh()
{
    const ColorScheme& scheme = AppTheme::of(this).colors();
    for (QToolButton* button : std::as_const(m_buttons)) {
        const bool current = button->property("branchIndex").toInt() == m_shell.currentIndex();
        button->setChecked(current);
        const QColor colour = current ? scheme.primary : DriveTextLevels::muted(scheme);
        // Icon and text share one colour, so both are redone when the current branch or the
        // palette changes.
        button->setIcon(AppIcon::icon(AppIconGlyph(button->property("glyph").toInt()), 24, colour));
        button->setIconSize(QSize(24, 24));
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, colour);
        button->setPalette(palette);
        QFont font = button->font();
        font.setPixelSize(12);
        font.setWeight(current ? QFont::DemiBold : QFont::Normal);
        button->setFont(font);
    }
}

void BottomNavigationBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // refresh() sets palettes on the buttons only, so it does not set off this event again.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void BottomNavigationBar::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = AppTheme::of(this).colors();
    QPainter painter(this);
    painter.fillRect(rect(), DriveSurfaces::raised(scheme));
    // The one-pixel top line has to come after the fill, which would cover it.
    painter.fillRect(QRect(0, 0, width(), 1), scheme.outlineVariant);
}

} // namespace korvane

#include "moc_bottom_navigation_bar.cpp"
