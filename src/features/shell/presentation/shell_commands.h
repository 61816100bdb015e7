#pragma once

#include "design_system/support/app_icon.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QAction;

namespace korvane {

// Where an entry of a command shows up: a surface of the signed-in frame and the part
// of it the entry sits in. Each surface lays its sections out its own way (headers,
// dividers, a fold); within a section, entries come in the order commands were added.
enum class ShellSection {
    RailQuickActions,
    RailTools,
    DrawerPlaces,
    DrawerFind,
    DrawerAccount,
    // The drawer's last group, behind a divider of its own: the administration console.
    DrawerAdmin,
    SidebarMain,
    SidebarCategories,
    SidebarFooter,
    // Ordered by the shell's branches, not by registration.
    BottomBar,
};

enum class ShellSurface { Rail, Drawer, Sidebar, BottomBar, Keyboard };

ShellSurface surfaceOf(ShellSection section);

// The ids of the commands other code than the registration refers to; a page's command
// is known by its page key ("settings", "conflicts", ...).
namespace ShellCommandId {
inline const QString newFolder = QStringLiteral("newFolder");
inline const QString newWordDocument = QStringLiteral("newDocument.word");
inline const QString newSpreadsheet = QStringLiteral("newDocument.spreadsheet");
inline const QString newPresentation = QStringLiteral("newDocument.presentation");
inline const QString refresh = QStringLiteral("refresh");
inline const QString transfers = QStringLiteral("transfers");
inline const QString syncNow = QStringLiteral("syncNow");
inline const QString localFolder = QStringLiteral("localFolder");
inline const QString conflicts = QStringLiteral("conflicts");
inline const QString groups = QStringLiteral("groups");
} // namespace ShellCommandId

// The frame's commands as QActions, made in one place: each entry of the rail, the
// drawer, the sidebar and the bottom bar, and each shortcut, is an action of this
// registry, and a surface only draws what it is given. A command has one action per
// place it shows up in, since the surfaces word some entries differently and open a
// page each their own way; the actions of one command share its enabled and visible
// state, set here.
class ShellCommands : public QObject {
    Q_OBJECT
public:
    struct Placement {
        ShellSection section;
        // Where the surface words or draws the entry otherwise than the command.
        QString text = {};
        std::optional<AppIconGlyph> glyph = {};
        // Drawn on the primary container (the rail's main action).
        bool emphasised = false;
        // What the entry does there; empty: the command's own action.
        std::function<void()> run = {};
    };

    struct Command {
        QString id;
        QString text;
        AppIconGlyph glyph;
        std::function<void()> run = {};
        std::vector<Placement> placements = {};
        // Bound to the frame and its children when not empty.
        QList<QKeySequence> shortcuts = {};
    };

    explicit ShellCommands(QObject* parent = nullptr);

    void add(Command command);

    // The actions of a surface: for a section surface in section order, then in the
    // order the commands were added; for the keyboard, the actions with a shortcut.
    QList<QAction*> actions(ShellSurface surface) const;
    // A command's action on a surface, or nullptr when it has no entry there.
    QAction* action(ShellSurface surface, const QString& id) const;

    void setVisible(const QString& id, bool visible);
    void setEnabled(const QString& id, bool enabled);

    // What the surfaces read from an action besides its text.
    static QString idOf(const QAction* action);
    static AppIconGlyph glyphOf(const QAction* action);
    static ShellSection sectionOf(const QAction* action);
    static bool isEmphasised(const QAction* action);

private:
    QAction* makeAction(const QString& id, const QString& text, AppIconGlyph glyph, std::function<void()> run);

    struct Entry {
        QString id;
        ShellSurface surface;
        // None for the keyboard.
        std::optional<ShellSection> section;
        QAction* action;
    };
    QList<Entry> m_entries;
};

} // namespace korvane
