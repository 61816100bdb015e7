#pragma once

#include "services/explorer/context_menu_verbs.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

class Environment;

// The sync folder in the file managers of a Linux desktop, all under the user's own
// folders: a "Korvane" submenu on files and folders with the eleven verbs (Files'
// scripts, a Dolphin service menu, Nemo actions; each only where that file manager is
// installed), each starting the executable with the verb's flag and the chosen path, and
// the folder as a side-pane place named "Korvane" (the GTK bookmarks file, and KDE's
// places where KDE made that file). The application itself refuses paths outside the
// sync folder, since none of these menus can be limited to it.
//
// Every path and name written into a script or desktop file is quoted for that format,
// so that no folder or executable name can add a command; a name the format cannot carry
// safely (a control character) makes the registration fail without writing it.
// Best effort: the answers say whether everything was written or removed; nothing throws.
class LinuxFileManagerService {
public:
    static inline const QString entryName = QStringLiteral("Korvane");
    // Shown by a menu entry whose executable is gone, and by Files' scripts given
    // several items; on the desktop's notifications and the script's error output.
    static inline const QString missingApplicationMessage
        = QStringLiteral("Korvane est introuvable à l'emplacement où ce menu le cherche. "
                         "Relancez Korvane pour mettre ce menu à jour.");
    static inline const QString notLocalMessage
        = QStringLiteral("Les actions Korvane portent sur les fichiers de cet ordinateur.");
    static inline const QString oneItemMessage
        = QStringLiteral("Les actions Korvane portent sur un seul élément : sélectionnez-en un seul.");

    // Where the entries go: the XDG data and config folders (absolute), and the folders
    // of PATH where the file managers are looked for.
    struct Locations {
        QString dataHome;
        QString configHome;
        QStringList programFolders;
    };
    // From HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and PATH; nothing without an absolute HOME
    // (relative XDG values are ignored, as the XDG rules say).
    static std::optional<Locations> locationsFrom(const Environment& environment);

    explicit LinuxFileManagerService(std::optional<Locations> locations);

    // Removes every earlier entry, then writes the menus of the installed file managers
    // and both places for this folder. False when a write failed or a path is unusable.
    bool registerFolder(
        const QString& executablePath, const QString& syncFolder, const std::optional<QString>& iconPath);
    // Removes the menus of every file manager, whether installed or not, and the places
    // this application wrote; true when nothing of them is left.
    bool unregister();

    // Where each file manager's entries live.
    QString nautilusScriptsFolder() const;
    QString dolphinServiceMenuFile() const;
    QString nemoActionsFolder() const;
    // The script every Nemo action starts, beside the actions.
    QString nemoLauncherFile() const;
    QString gtkBookmarksFile() const;
    // The address of the GTK place this application wrote, kept among its own data: the
    // bookmarks file has room for nothing but an address and a name, and a place of the
    // user's may bear the same name.
    QString gtkPlaceRecordFile() const;
    QString kdePlacesFile() const;
    // The Nemo action file of a verb: "korvane-NN-name.nemo_action", NN its menu place.
    static QString nemoActionFileName(int position, ShellAction action);

    // The file contents; nothing when a path cannot be written safely in that format.
    // Files' scripts and Nemo's launcher check that the executable is still there and
    // tell the user when it is not.
    static std::optional<QString> nautilusScript(const QString& executablePath, ShellAction action);
    static std::optional<QString> nemoLauncherScript(const QString& executablePath);
    static std::optional<QString> dolphinServiceMenu(
        const QString& executablePath, const std::optional<QString>& iconPath);
    // A Nemo action starting the launcher with the verb's flag and the chosen path.
    static std::optional<QString> nemoAction(
        const QString& launcherPath, const ContextMenuVerb& verb, const std::optional<QString>& iconPath);
    struct GtkBookmarks {
        QString text;
        // The address of the line this application now owns, if any.
        std::optional<QString> ownPlace;
    };
    // The bookmarks text without the line this application wrote for another folder
    // (`ownPlace`'s address, still named "Korvane"), with one for the folder at the end
    // when one is given and no line names the folder's address yet. A line the user
    // wrote, or renamed, is never taken out, whatever its name.
    static GtkBookmarks gtkBookmarksWith(
        const QString& bookmarks, const std::optional<QString>& ownPlace, const std::optional<QString>& folder);
    // The places document without its top-level bookmarks titled "Korvane", with one for
    // the folder before the root's end when one is given; the rest of the text is kept as
    // it was. Nothing when the text is not an XBEL document.
    static std::optional<QString> kdePlacesWith(const QString& places, const std::optional<QString>& folder);

    // One POSIX shell word that is exactly the text (single quotes).
    static QString shellWord(const QString& text);

private:
    // Shell text that sets "app" and "tell", and ends the script when "app" cannot run.
    static QString launchPreamble(const QString& executablePath);
    bool isInstalled(const QString& program) const;
    bool writeNautilusScripts(const QString& executablePath);
    bool removeNautilusScripts();
    bool writeNemoActions(const QString& executablePath, const std::optional<QString>& iconPath);
    bool removeNemoActions();
    bool updateGtkBookmarks(const std::optional<QString>& folder);
    bool updateKdePlaces(const std::optional<QString>& folder);

    std::optional<Locations> m_locations;
};

} // namespace korvane
