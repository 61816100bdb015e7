#include "services/explorer/linux_file_manager_service.h"

#include "platform_adapter/environment.h"
#include "services/explorer/explorer_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

namespace korvane {

namespace {

const QString kDolphinFileName = QStringLiteral("korvane.desktop");
// Identifies the place among KDE's own, whatever the user renamed it to.
const QString kKdePlaceId = QStringLiteral("korvane-sync-folder");

constexpr QFileDevice::Permissions kExecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::ExeOther;

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

QString verbName(ShellAction action)
{
    return shellActionFlag(action).mid(2);
}

// A value of type string of a desktop or key file: backslashes doubled. Nothing for a
// control character, which would end the line or need an escape some readers lack.
std::optional<QString> keyFileString(const QString& text)
{
    if (hasControlCharacter(text))
        return std::nullopt;
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return escaped;
}

// One argument of a desktop file's Exec key: always in double quotes, with the four
// characters that stay special there escaped; then escaped as a string value, and "%"
// doubled so that it is never read as a field code.
std::optional<QString> desktopExecArgument(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted.append(QLatin1Char('\\'));
        quoted.append(c);
    }
    quoted.append(QLatin1Char('"'));
    std::optional<QString> value = keyFileString(quoted);
    if (value)
        value->replace(QLatin1Char('%'), QStringLiteral("%%"));
    return value;
}

bool writeFile(const QString& path, const QString& content, bool executable)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = content.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return false;
    return !executable || QFile::setPermissions(path, kExecutable);
}

// Gone, or never there.
bool removeFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(path);
}

std::optional<QString> readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

} // namespace

std::optional<LinuxFileManagerService::Locations> LinuxFileManagerService::locationsFrom(const Environment& environment)
{
    const QString home = environment.variableOr(QStringLiteral("HOME"));
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        return std::nullopt;
    const auto base = [&environment, &home](const QString& variable, const QString& belowHome) {
        const QString value = environment.variableOr(variable);
        return QDir::cleanPath(QDir::isAbsolutePath(value) ? value : home + QLatin1Char('/') + belowHome);
    };
    Locations locations {
        .dataHome = base(QStringLiteral("XDG_DATA_HOME"), QStringLiteral(".local/share")),
        .configHome = base(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral(".config")),
        .programFolders = {},
    };
    for (const QString& folder : environment.variableOr(QStringLiteral("PATH")).split(QLatin1Char(':'))) {
        if (QDir::isAbsolutePath(folder))
            locations.programFolders.append(folder);
    }
    return locations;
}

LinuxFileManagerService::LinuxFileManagerService(std::optional<Locations> locations)
    : m_locations(std::move(locations))
{
}

QString LinuxFileManagerService::nautilusScriptsFolder() const
{
    return m_locations ? m_locations->dataHome + QStringLiteral("/nautilus/scripts/") + entryName : QString();
}

QString LinuxFileManagerService::dolphinServiceMenuFile() const
{
    return m_locations ? m_locations->dataHome + QStringLiteral("/kio/servicemenus/") + kDolphinFileName : QString();
}

QString LinuxFileManagerService::nemoActionsFolder() const
{
    return m_locations ? m_locations->dataHome + QStringLiteral("/nemo/actions") : QString();
}

QString LinuxFileManagerService::nemoLauncherFile() const
{
    // Nemo reads only the ".nemo_action" files of the folder: the launcher beside them
    // goes with them.
    return m_locations ? nemoActionsFolder() + QStringLiteral("/korvane-launcher.sh") : QString();
}

QString LinuxFileManagerService::gtkBookmarksFile() const
{
    return m_locations ? m_locations->configHome + QStringLiteral("/gtk-3.0/bookmarks") : QString();
}

QString LinuxFileManagerService::gtkPlaceRecordFile() const
{
    return m_locations ? m_locations->dataHome + QStringLiteral("/korvane/gtk-place") : QString();
}

QString LinuxFileManagerService::kdePlacesFile() const
{
    return m_locations ? m_locations->dataHome + QStringLiteral("/user-places.xbel") : QString();
}

QString LinuxFileManagerService::nemoActionFileName(int position, ShellAction action)
{
    return QStringLiteral("korvane-%1-").arg(position, 2, 10, QLatin1Char('0')) + verbName(action)
        + QStringLiteral(".nemo_action");
}

QString LinuxFileManagerService::shellWord(const QString& text)
{
    QString word = text;
    word.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + word + QLatin1Char('\'');
}

QString LinuxFileManagerService::launchPreamble(const QString& executablePath)
{
    // A menu outlives the executable it names: moved or removed, it would start nothing
    // and the file manager would show nothing either. Said on the desktop instead (the
    // file managers drop a script's output), with the way to mend the menus.
    return QStringLiteral("app=") + shellWord(executablePath)
        + QStringLiteral("\n"
                         "tell() {\n"
                         "  printf 'Korvane : %s\\n' \"$1\" >&2\n"
                         "  if command -v notify-send >/dev/null 2>&1; then\n"
                         "    notify-send --app-name=Korvane --icon=dialog-error Korvane \"$1\"\n"
                         "  elif command -v gdbus >/dev/null 2>&1; then\n"
                         "    gdbus call --session --dest org.freedesktop.Notifications"
                         " --object-path /org/freedesktop/Notifications"
                         " --method org.freedesktop.Notifications.Notify"
                         " Korvane 0 dialog-error Korvane \"$1\" '[]' '{}' -1 >/dev/null\n"
                         "  fi\n"
                         "}\n"
                         "if [ -d \"$app\" ] || [ ! -x \"$app\" ]; then\n"
                         "  tell ")
        + shellWord(missingApplicationMessage)
        + QStringLiteral("\n"
                         "  exit 127\n"
                         "fi\n");
}

std::optional<QString> LinuxFileManagerService::nautilusScript(const QString& executablePath, ShellAction action)
{
    if (executablePath.isEmpty() || executablePath.contains(QChar(0)))
        return std::nullopt;
    // Files runs a script in the folder shown, with the chosen local items as names
    // relative to it, and offers its scripts for any number of them: the other menus
    // offer a verb for one item only, so several are refused rather than all but one
    // dropped without a word. Where the view is no folder (a search, the recent files)
    // it gives addresses instead, which no name can look like since a name holds no
    // slash: the item's path is then the one line of the selected paths it also gives
    // (without its last line break, so a name may hold one), none for a remote item.
    return QStringLiteral("#!/bin/sh\n"
                          "# Korvane\n")
        + launchPreamble(executablePath)
        + QStringLiteral("[ $# -gt 0 ] || exit 0\n"
                         "if [ $# -gt 1 ]; then\n"
                         "  tell ")
        + shellWord(oneItemMessage)
        + QStringLiteral("\n"
                         "  exit 2\n"
                         "fi\n"
                         "item=$1\n"
                         "[ -n \"$item\" ] || exit 0\n"
                         "case $item in\n"
                         "/*) ;;\n"
                         "*/*)\n"
                         "  item=${NAUTILUS_SCRIPT_SELECTED_FILE_PATHS%\"\n\"}\n"
                         "  case $item in\n"
                         "  /*) ;;\n"
                         "  *) tell ")
        + shellWord(notLocalMessage)
        + QStringLiteral("\n"
                         "     exit 2 ;;\n"
                         "  esac ;;\n"
                         "*) item=$PWD/$item ;;\n"
                         "esac\n"
                         "exec \"$app\" ")
        + shellActionFlag(action) + QStringLiteral(" \"$item\"\n");
}

std::optional<QString> LinuxFileManagerService::nemoLauncherScript(const QString& executablePath)
{
    if (executablePath.isEmpty() || executablePath.contains(QChar(0)))
        return std::nullopt;
    return QStringLiteral("#!/bin/sh\n"
                          "# Korvane\n")
        + launchPreamble(executablePath) + QStringLiteral("exec \"$app\" \"$@\"\n");
}

std::optional<QString> LinuxFileManagerService::dolphinServiceMenu(
    const QString& executablePath, const std::optional<QString>& iconPath)
{
    const std::optional<QString> exec = desktopExecArgument(executablePath);
    if (executablePath.isEmpty() || !exec)
        return std::nullopt;
    std::optional<QString> icon;
    if (iconPath && !iconPath->isEmpty()) {
        icon = keyFileString(*iconPath);
        if (!icon)
            return std::nullopt;
    }
    QStringList actions;
    for (const ContextMenuVerb& verb : contextMenuVerbs())
        actions.append(verbName(verb.action));
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Service\n"
                                  "Name=")
        + entryName
        + QStringLiteral("\n"
                                  "MimeType=all/all;\n"
                                  "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
                                  "X-KDE-Protocols=file\n"
                                  "X-KDE-RequiredNumberOfUrls=1\n"
                                  "X-KDE-Submenu=")
        + entryName + QStringLiteral("\nActions=") + actions.join(QLatin1Char(';')) + QStringLiteral(";\n");
    for (const ContextMenuVerb& verb : contextMenuVerbs()) {
        text += QStringLiteral("\n[Desktop Action ") + verbName(verb.action) + QStringLiteral("]\nName=") + verb.label
            + QLatin1Char('\n');
        if (icon)
            text += QStringLiteral("Icon=") + *icon + QLatin1Char('\n');
        text += QStringLiteral("Exec=") + *exec + QLatin1Char(' ') + shellActionFlag(verb.action)
            + QStringLiteral(" %f\n");
    }
    return text;
}

std::optional<QString> LinuxFileManagerService::nemoAction(
    const QString& launcherPath, const ContextMenuVerb& verb, const std::optional<QString>& iconPath)
{
    // Nemo splits the command as a shell would, without one, and reads every "%" as the
    // start of a field code it has no escape for. It puts the chosen path in the command
    // as it is, quotes only escaped, so without "Quote" a blank in a name would cut it
    // into two arguments and the verb would act on another item.
    if (launcherPath.isEmpty() || launcherPath.contains(QLatin1Char('%')))
        return std::nullopt;
    const std::optional<QString> exec = keyFileString(shellWord(launcherPath));
    if (!exec)
        return std::nullopt;
    QString text = QStringLiteral("[Nemo Action]\nName=") + verb.label + QStringLiteral("\nComment=") + entryName
        + QStringLiteral("\nExec=") + *exec + QLatin1Char(' ') + shellActionFlag(verb.action)
        + QStringLiteral(" %F\nQuote=double\nSelection=s\nExtensions=any;\n");
    // Nemo looks "Icon-Name" up in the icon theme and shows nothing for a file path: the
    // name is the one the installation puts in the hicolor theme, as the application's
    // desktop entry gives it.
    if (iconPath && !iconPath->isEmpty())
        text += QStringLiteral("Icon-Name=korvane\n");
    return text;
}

LinuxFileManagerService::GtkBookmarks LinuxFileManagerService::gtkBookmarksWith(
    const QString& bookmarks, const std::optional<QString>& ownPlace, const std::optional<QString>& folder)
{
    QStringList lines = bookmarks.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // A line is the address, a blank and the name shown.
    const auto placeLine = [](const QString& address) { return address + QLatin1Char(' ') + entryName; };
    const std::optional<QString> address
        = folder ? std::optional<QString>(QString::fromLatin1(QUrl::fromLocalFile(*folder).toEncoded())) : std::nullopt;
    if (ownPlace && ownPlace != address)
        lines.removeAll(placeLine(*ownPlace));
    GtkBookmarks updated;
    if (address) {
        // A place the user already has for the folder (theirs, or ours renamed) stays the
        // only one: a second would show the folder twice in the side pane. One written as
        // this application writes it is taken as its own.
        const bool known = std::any_of(lines.cbegin(), lines.cend(), [&address](const QString& line) {
            return line == *address || line.startsWith(*address + QLatin1Char(' '));
        });
        if (!known)
            lines.append(placeLine(*address));
        if (!known || lines.contains(placeLine(*address)))
            updated.ownPlace = address;
    }
    updated.text = lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return updated;
}

std::optional<QString> LinuxFileManagerService::kdePlacesWith(
    const QString& places, const std::optional<QString>& folder)
{
    // The document is edited as text, by the offsets of its elements, so that everything
    // KDE wrote stays exactly as it was. The reader's offset may run a character ahead of
    // a token's end, so each tag is found back in the text from where the reader is.
    struct Range {
        qsizetype from;
        qsizetype to;
    };
    QList<Range> ours;
    qsizetype rootEnd = -1;
    QXmlStreamReader reader(places);
    int depth = 0;
    bool inBookmark = false;
    qsizetype bookmarkStart = 0;
    bool isOurs = false;
    QStringList path;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            path.append(reader.name().toString());
            if (depth == 1 && reader.name() != QLatin1String("xbel"))
                return std::nullopt;
            if (depth == 2 && reader.name() == QLatin1String("bookmark")) {
                inBookmark = true;
                bookmarkStart = places.lastIndexOf(QStringLiteral("<bookmark"), reader.characterOffset());
                isOurs = false;
            } else if (inBookmark && depth == 3 && reader.name() == QLatin1String("title")) {
                const QString title = reader.readElementText();
                isOurs = isOurs || title == entryName;
                --depth;
                path.removeLast();
            } else if (inBookmark && reader.name() == QLatin1String("ID") && path.contains(QLatin1String("metadata"))) {
                const QString id = reader.readElementText();
                isOurs = isOurs || id == kKdePlaceId;
                --depth;
                path.removeLast();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2 && inBookmark) {
                inBookmark = false;
                const qsizetype endTag = places.lastIndexOf(QStringLiteral("</bookmark"), reader.characterOffset());
                const qsizetype end = places.indexOf(QLatin1Char('>'), endTag);
                if (isOurs && bookmarkStart >= 0 && endTag >= 0 && end > bookmarkStart)
                    ours.append({ bookmarkStart, end + 1 });
            } else if (depth == 1) {
                rootEnd = places.lastIndexOf(QStringLiteral("</xbel"), reader.characterOffset());
            }
            --depth;
            path.removeLast();
        }
    }
    if (reader.hasError() || rootEnd < 0)
        return std::nullopt;

    QString text = places;
    if (folder) {
        const QString href = QString::fromLatin1(QUrl::fromLocalFile(*folder).toEncoded()).toHtmlEscaped();
        text.insert(rootEnd,
            QStringLiteral(" <bookmark href=\"") + href + QStringLiteral("\">\n  <title>") + entryName
                + QStringLiteral("</title>\n  <info>\n   <metadata owner=\"http://www.kde.org\">\n    <ID>")
                + kKdePlaceId
                + QStringLiteral("</ID>\n    <isSystemItem>false</isSystemItem>\n   </metadata>\n  </info>\n"
                                 " </bookmark>\n"));
    }
    // From the last, so that the earlier offsets still hold; each with the blanks before it.
    for (qsizetype i = ours.size() - 1; i >= 0; --i) {
        qsizetype from = ours[i].from;
        while (from > 0 && (text[from - 1] == QLatin1Char(' ') || text[from - 1] == QLatin1Char('\t')))
            --from;
        qsizetype to = ours[i].to;
        if (to < text.size() && text[to] == QLatin1Char('\n'))
            ++to;
        text.remove(from, to - from);
    }
    return text;
}

bool LinuxFileManagerService::isInstalled(const QString& program) const
{
    for (const QString& folder : m_locations->programFolders) {
        const QFileInfo candidate(folder + QLatin1Char('/') + program);
        if (candidate.isFile() && candidate.isExecutable())
            return true;
    }
    return false;
}

bool LinuxFileManagerService::writeNautilusScripts(const QString& executablePath)
{
    bool written = true;
    for (const ContextMenuVerb& verb : contextMenuVerbs()) {
        const std::optional<QString> script = nautilusScript(executablePath, verb.action);
        written
            = script && writeFile(nautilusScriptsFolder() + QLatin1Char('/') + verb.label, *script, true) && written;
    }
    return written;
}

bool LinuxFileManagerService::removeNautilusScripts()
{
    const QString folder = nautilusScriptsFolder();
    bool removed = true;
    for (const ContextMenuVerb& verb : contextMenuVerbs())
        removed = removeFile(folder + QLatin1Char('/') + verb.label) && removed;
    // Only when nothing else is in it: what the user put there stays.
    if (QFileInfo(folder).isDir()
        && QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        removed = QDir().rmdir(folder) && removed;
    return removed;
}

bool LinuxFileManagerService::writeNemoActions(const QString& executablePath, const std::optional<QString>& iconPath)
{
    // Nemo starts its command without a shell and says nothing when the program is
    // missing, so each action starts a launcher that checks the executable first.
    const std::optional<QString> launcher = nemoLauncherScript(executablePath);
    if (!launcher || !writeFile(nemoLauncherFile(), *launcher, true))
        return false;
    bool written = true;
    int position = 0;
    for (const ContextMenuVerb& verb : contextMenuVerbs()) {
        position += 2;
        const std::optional<QString> action = nemoAction(nemoLauncherFile(), verb, iconPath);
        written = action
            && writeFile(
                nemoActionsFolder() + QLatin1Char('/') + nemoActionFileName(position, verb.action), *action, false)
            && written;
    }
    return written;
}

bool LinuxFileManagerService::removeNemoActions()
{
    bool removed = removeFile(nemoLauncherFile());
    int position = 0;
    for (const ContextMenuVerb& verb : contextMenuVerbs()) {
        position += 2;
        removed
            = removeFile(nemoActionsFolder() + QLatin1Char('/') + nemoActionFileName(position, verb.action)) && removed;
    }
    return removed;
}

bool LinuxFileManagerService::updateGtkBookmarks(const std::optional<QString>& folder)
{
    const QString path = gtkBookmarksFile();
    const QString record = gtkPlaceRecordFile();
    std::optional<QString> ownPlace = readText(record);
    if (ownPlace && ownPlace->trimmed().isEmpty())
        ownPlace.reset();
    else if (ownPlace)
        *ownPlace = ownPlace->trimmed();
    const bool exists = QFileInfo::exists(path);
    const std::optional<QString> current = exists ? readText(path) : std::optional<QString>(QString());
    if (!current)
        return false;
    const GtkBookmarks updated = gtkBookmarksWith(*current, ownPlace, folder);
    if (updated.text != *current && !writeFile(path, updated.text, false))
        return false;
    if (!updated.ownPlace)
        return removeFile(record);
    return updated.ownPlace == ownPlace || writeFile(record, *updated.ownPlace + QLatin1Char('\n'), false);
}

bool LinuxFileManagerService::updateKdePlaces(const std::optional<QString>& folder)
{
    // KDE fills a missing places file with its own places on first use; one made here
    // would stand in for them. So only a file KDE wrote is edited.
    const QString path = kdePlacesFile();
    if (!QFileInfo::exists(path))
        return true;
    const std::optional<QString> current = readText(path);
    const std::optional<QString> updated = current ? kdePlacesWith(*current, folder) : std::nullopt;
    if (!updated) {
        qCInfo(lcExplorer) << "lieux KDE illisibles, laisses tels quels";
        return false;
    }
    return *updated == *current || writeFile(path, *updated, false);
}

bool LinuxFileManagerService::registerFolder(
    const QString& executablePath, const QString& syncFolder, const std::optional<QString>& iconPath)
{
    if (!m_locations || !QDir::isAbsolutePath(executablePath) || !QDir::isAbsolutePath(syncFolder))
        return false;
    const QString folder = QDir::cleanPath(syncFolder);
    bool complete = true;
    complete = removeNautilusScripts() && complete;
    complete = removeFile(dolphinServiceMenuFile()) && complete;
    complete = removeNemoActions() && complete;
    if (isInstalled(QStringLiteral("nautilus")))
        complete = writeNautilusScripts(executablePath) && complete;
    if (isInstalled(QStringLiteral("dolphin"))) {
        const std::optional<QString> menu = dolphinServiceMenu(executablePath, iconPath);
        complete = menu && writeFile(dolphinServiceMenuFile(), *menu, true) && complete;
    }
    if (isInstalled(QStringLiteral("nemo")))
        complete = writeNemoActions(executablePath, iconPath) && complete;
    complete = updateGtkBookmarks(folder) && complete;
    complete = updateKdePlaces(folder) && complete;
    return complete;
}

bool LinuxFileManagerService::unregister()
{
    if (!m_locations)
        return true;
    bool removed = true;
    removed = removeNautilusScripts() && removed;
    removed = removeFile(dolphinServiceMenuFile()) && removed;
    removed = removeNemoActions() && removed;
    removed = updateGtkBookmarks(std::nullopt) && removed;
    removed = updateKdePlaces(std::nullopt) && removed;
    return removed;
}

} // namespace korvane
