/*
 * Turns each added command into QActions, one per placement and one more when it has shortcuts,
 * and keeps them in a flat list tagged with id, surface and section. Surfaces pull their actions
 * from that list and read glyph, section and emphasis back from dynamic properties set on the
 * action. Visible and enabled states are applied by id to the entries present at that moment, so a
 * command has to be added before its state is set.
 */
#include "features/shell/presentation/shell_commands.h"

#include <QAction>
#include <algorithm>

namespace korvane {

namespace {

const char* const kCommandIdProperty = "shellCommandId";
const char* const kGlyphProperty = "shellGlyph";
const char* const kSectionProperty = "shellSection";
const char* const kEmphasisedProperty = "shellEmphasised";

} // namespace

ShellSurface surfaceOf(ShellSection section)
{
    switch (section) {
    case ShellSection::RailQuickActions:
    case ShellSection::RailTools:
        return ShellSurface::Rail;
    case ShellSection::DrawerPlaces:
    case ShellSection::DrawerFind:
    case ShellSection::DrawerAccount:
    case ShellSection::DrawerAdmin:
        return ShellSurface::Drawer;
    case ShellSection::SidebarMain:
    case ShellSection::SidebarCategories:
    case ShellSection::SidebarFooter:
        return ShellSurface::Sidebar;
    case ShellSection::BottomBar:
        return ShellSurface::BottomBar;
    }
    // Reached only by a value outside the enumerators. With no default above, a compiler can warn
    // when a new section is left unmapped.
    return ShellSurface::Rail;
}

ShellCommands::ShellCommands(QObject* parent)
    : QObject(parent)
{
}

QAction* ShellCommands::makeAction(
    const QString& id, const QString& text, AppIconGlyph glyph, std::function<void()> run)
{
    // The registry is the parent and owns the action; a surface must not delete it.
    auto* action = new QAction(text, this);
    action->setObjectName(id);
    action->setProperty(kCommandIdProperty, id);
    action->setProperty(kGlyphProperty, int(glyph));
    if (run)
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
}

void ShellCommands::add(Command command)
{
    for (const Placement& placement : command.placements) {
        // What a placement leaves unset falls back to the command: with text "A" on the command
        // and an empty placement text, the entry reads "A".
        QAction* action = makeAction(command.id, placement.text.isEmpty() ? command.text : placement.text,
            placement.glyph.value_or(command.glyph), placement.run ? placement.run : command.run);
        action->setProperty(kSectionProperty, int(placement.section));
        action->setProperty(kEmphasisedProperty, placement.emphasised);
        m_entries.append(Entry { command.id, surfaceOf(placement.section), placement.section, action });
    }
    if (!command.shortcuts.isEmpty()) {
        QAction* action = makeAction(command.id, command.text, command.glyph, command.run);
        action->setShortcuts(command.shortcuts);
        // Takes effect once the action is added to a widget, while that widget or one of its
        // children has the focus.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_entries.append(Entry { command.id, ShellSurface::Keyboard, std::nullopt, action });
    }
}

QList<QAction*> ShellCommands::actions(ShellSurface surface) const
{
    QList<Entry> entries;
    for (const Entry& entry : m_entries) {
        if (entry.surface == surface)
            entries.append(entry);
    }
    // The sort must be stable to keep the order of adding within a section: X in RailTools, Y in
    // RailQuickActions, Z in RailTools give Y, X, Z. Keyboard entries have no section, compare
    // equal and stay as added.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.section.value_or(ShellSection {}) < b.section.value_or(ShellSection {});
    });
    QList<QAction*> actions;
    for (const Entry& entry : std::as_const(entries))
        actions.append(entry.action);
    return actions;
}

QAction* ShellCommands::action(ShellSurface surface, const QString& id) const
{
    // The first match wins, so a command placed twice on one surface yields its earlier placement.
    for (const Entry& entry : m_entries) {
        if (entry.surface == surface && entry.id == id)
            return entry.action;
    }
    return nullptr;
}

void ShellCommands::setVisible(const QString& id, bool visible)
{
    for (const Entry& entry : std::as_const(m_entries)) {
        if (entry.id == id)
            entry.action->setVisible(visible);
    }
}

void ShellCommands::setEnabled(const QString& id, bool enabled)
{
    for (const Entry& entry : std::as_const(m_entries)) {
        if (entry.id == id)
            entry.action->setEnabled(enabled);
    }
}

QString ShellCommands::idOf(const QAction* action)
{
    return action->property(kCommandIdProperty).toString();
}

AppIconGlyph ShellCommands::glyphOf(const QAction* action)
{
    return AppIconGlyph(action->property(kGlyphProperty).toInt());
}

ShellSection ShellCommands::sectionOf(const QAction* action)
{
    // A keyboard action carries no section property and reads as 0, the first enumerator.
    return ShellSection(action->property(kSectionProperty).toInt());
}

bool ShellCommands::isEmphasised(const QAction* action)
{
    return action->property(kEmphasisedProperty).toBool();
}

} // namespace korvane

#include "moc_shell_commands.cpp"
