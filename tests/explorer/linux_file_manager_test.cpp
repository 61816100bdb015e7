#include "platform_adapter/fake_environment.h"
#include "services/explorer/linux_file_manager_service.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <glib.h>

namespace korvane::test {

namespace {

// A folder name that would run a command if any format let it through unquoted.
const QString kHostileName = QStringLiteral("Mes 'docs\" $(touch pwned) `id` \\x ; rm");

bool writeText(const QString& path, const QString& text, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The value of the first "key=" line of a key file, read back as a string value.
QString keyFileValue(const QString& text, const QString& key)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.startsWith(key + QLatin1Char('=')))
            continue;
        QString value;
        const QString raw = line.mid(key.size() + 1);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size())
                ++i;
            value.append(raw[i]);
        }
        return value;
    }
    return {};
}

// The arguments of an Exec value as the desktop entry rules read them once the string
// escapes are undone: blanks split, double quotes group, a backslash in quotes escapes.
QStringList desktopExecArguments(const QString& exec)
{
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted && c == QLatin1Char('\\') && i + 1 < exec.size()) {
            current.append(exec[++i]);
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (any || !current.isEmpty())
                arguments.append(current);
            current.clear();
            any = false;
        } else {
            current.append(c);
        }
    }
    if (any || !current.isEmpty())
        arguments.append(current);
    return arguments;
}

// What Nemo starts for an action on one chosen item: the action file read as a key file,
// "%F" replaced by the path (its double quotes and backslashes escaped, between the
// quotes the "Quote" key names, none without it), and the command split by GLib, as
// Nemo does, without a shell. Nothing when GLib cannot split it.
QStringList nemoArguments(const QString& actionFile, const QString& item)
{
    GKeyFile* keys = g_key_file_new();
    const QByteArray path = actionFile.toUtf8();
    QStringList arguments;
    if (g_key_file_load_from_file(keys, path.constData(), G_KEY_FILE_NONE, nullptr)) {
        gchar* exec = g_key_file_get_string(keys, "Nemo Action", "Exec", nullptr);
        gchar* quoteKey = g_key_file_get_string(keys, "Nemo Action", "Quote", nullptr);
        const QString quoteName = QString::fromUtf8(quoteKey ? quoteKey : "");
        const QString quote = quoteName == QLatin1String("double") ? QStringLiteral("\"")
            : quoteName == QLatin1String("single")                 ? QStringLiteral("'")
                                                                   : QString();
        QString escaped = item;
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        const QByteArray command
            = QString::fromUtf8(exec ? exec : "").replace(QStringLiteral("%F"), quote + escaped + quote).toUtf8();
        gchar** argv = nullptr;
        if (g_shell_parse_argv(command.constData(), nullptr, &argv, nullptr)) {
            for (gchar** argument = argv; *argument; ++argument)
                arguments.append(QString::fromUtf8(*argument));
            g_strfreev(argv);
        }
        g_free(exec);
        g_free(quoteKey);
    }
    g_key_file_free(keys);
    return arguments;
}

// A home with the three file managers on PATH and a program standing in for the
// application, under a folder whose name no format may read as a command.
struct DesktopHome {
    QTemporaryDir temp;
    QString home = temp.filePath(QStringLiteral("home"));
    QString bin = temp.filePath(QStringLiteral("bin"));
    QString executable = temp.filePath(kHostileName + QStringLiteral("/korvane_app"));
    QString recorded = temp.filePath(QStringLiteral("arguments"));
    QString notified = temp.filePath(QStringLiteral("notified"));
    FakeEnvironment environment;
    int exitCode = -1;
    QString errorOutput;

    explicit DesktopHome(const QStringList& installed = { "nautilus", "dolphin", "nemo" })
    {
        for (const QString& program : installed)
            writeText(bin + QLatin1Char('/') + program, QStringLiteral("#!/bin/sh\n"), true);
        // Records its arguments, each ended by a NUL, the one byte no path holds.
        writeText(executable, QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$KORVANE_RECORD\"\n"), true);
        // The desktop's notifications: what the user would read.
        writeText(bin + QStringLiteral("/notify-send"),
            QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do last=$a; done\nprintf '%s' \"$last\" > \"$KORVANE_NOTIFIED\"\n"),
            true);
        environment.set(QStringLiteral("HOME"), home);
        environment.set(QStringLiteral("PATH"), QStringLiteral("relative/bin:") + bin);
    }

    LinuxFileManagerService service() const
    {
        return LinuxFileManagerService(LinuxFileManagerService::locationsFrom(environment));
    }
    QString data(const QString& path) const { return home + QStringLiteral("/.local/share/") + path; }
    QString config(const QString& path) const { return home + QStringLiteral("/.config/") + path; }

    // Runs a program in a folder, the stand-ins first on PATH; the recorded arguments of
    // the application's stand-in.
    QStringList run(const QString& program, const QStringList& arguments, const QString& workingFolder,
        const QString& selectedPaths = QString())
    {
        QFile::remove(recorded);
        QFile::remove(notified);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVANE_RECORD"), recorded);
        env.insert(QStringLiteral("KORVANE_NOTIFIED"), notified);
        env.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
        if (!selectedPaths.isNull())
            env.insert(QStringLiteral("NAUTILUS_SCRIPT_SELECTED_FILE_PATHS"), selectedPaths);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workingFolder);
        process.start(program, arguments);
        if (!process.waitForFinished(10'000))
            return { QStringLiteral("timed out") };
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        errorOutput = QString::fromUtf8(process.readAllStandardError());
        QStringList received = readText(recorded).split(QChar(0));
        if (!received.isEmpty() && received.last().isEmpty())
            received.removeLast();
        return received;
    }
};

// KDE's places as it writes them (moc reads no raw string literal).
const QString kUserPlaces
    = QStringList({
                      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                      QStringLiteral("<!DOCTYPE xbel>"),
                      QStringLiteral("<xbel xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
                                     "xmlns:kdepriv=\"http://www.kde.org/kdepriv\">"),
                      QStringLiteral(" <info>"),
                      QStringLiteral("  <metadata owner=\"http://www.kde.org\">"),
                      QStringLiteral("   <kde_places_version>4</kde_places_version>"),
                      QStringLiteral("  </metadata>"),
                      QStringLiteral(" </info>"),
                      QStringLiteral(" <bookmark href=\"file:///home/alice\">"),
                      QStringLiteral("  <title>Home</title>"),
                      QStringLiteral("  <info>"),
                      QStringLiteral("   <metadata owner=\"http://freedesktop.org\">"),
                      QStringLiteral("    <bookmark:icon name=\"user-home\"/>"),
                      QStringLiteral("   </metadata>"),
                      QStringLiteral("   <metadata owner=\"http://www.kde.org\">"),
                      QStringLiteral("    <ID>1700000000/0</ID>"),
                      QStringLiteral("    <isSystemItem>true</isSystemItem>"),
                      QStringLiteral("   </metadata>"),
                      QStringLiteral("  </info>"),
                      QStringLiteral(" </bookmark>"),
                      QStringLiteral("</xbel>"),
                      QStringLiteral(""),
                  })
          .join(QLatin1Char('\n'));

} // namespace

class LinuxFileManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every verb reaches the application with its flag and the chosen path through each
    // file manager's format, although the executable lies in a folder whose name holds
    // quotes, a command substitution and a backslash.
    void everyMenuStartsTheApplicationWithTheFlagAndThePath()
    {
        DesktopHome h;
        const QString folder = h.home + QStringLiteral("/Korvane");
        const QString item = folder + QStringLiteral("/") + kHostileName;
        QVERIFY(writeText(item, QStringLiteral("x")));
        LinuxFileManagerService service = h.service();
        QVERIFY(service.registerFolder(h.executable, folder, std::nullopt));

        const QList<ContextMenuVerb>& verbs = contextMenuVerbs();
        QCOMPARE(verbs.size(), 11);
        const QString dolphin = readText(h.data("kio/servicemenus/korvane.desktop"));
        QVERIFY(dolphin.contains("X-KDE-Submenu=Korvane\n"));
        QVERIFY(QFileInfo(h.data("kio/servicemenus/korvane.desktop")).isExecutable());
        const QStringList dolphinActions = keyFileValue(dolphin, "Actions").split(';', Qt::SkipEmptyParts);
        QCOMPARE(dolphinActions.size(), 11);
        for (qsizetype i = 0; i < verbs.size(); ++i) {
            const ContextMenuVerb& verb = verbs[i];
            const QString flag = shellActionFlag(verb.action);
            const QStringList expected { flag, item };

            // Files: a script named by the label, run in the folder shown with the name.
            const QString script = h.data("nautilus/scripts/Korvane/") + verb.label;
            QVERIFY2(QFileInfo(script).isExecutable(), qPrintable(script));
            QCOMPARE(h.run(script, { kHostileName }, folder), expected);
            QCOMPARE(h.run(script, { item }, h.temp.path()), expected);

            // Dolphin: the action's Exec, read by the desktop entry rules, "%f" the path.
            QCOMPARE(dolphinActions[i], flag.mid(2));
            const qsizetype section = dolphin.indexOf("[Desktop Action " + flag.mid(2) + "]\n");
            QVERIFY(section > 0);
            const QString action = dolphin.mid(section);
            QCOMPARE(keyFileValue(action, "Name"), verb.label);
            QCOMPARE(desktopExecArguments(keyFileValue(action, "Exec").replace("%%", "%")),
                QStringList({ h.executable, flag, "%f" }));

            // Nemo: one action a verb, its command split as Nemo splits it.
            const QString nemoFile = h.data("nemo/actions/")
                + QStringLiteral("korvane-%1-").arg(2 * (i + 1), 2, 10, QLatin1Char('0')) + flag.mid(2)
                + ".nemo_action";
            const QString nemo = readText(nemoFile);
            QCOMPARE(keyFileValue(nemo, "Name"), verb.label);
            QCOMPARE(keyFileValue(nemo, "Selection"), QStringLiteral("s"));
            const QStringList nemoCommand = nemoArguments(nemoFile, item);
            QVERIFY(!nemoCommand.isEmpty());
            QCOMPARE(h.run(nemoCommand.first(), nemoCommand.mid(1), h.temp.path()), expected);
        }
        QVERIFY(!QFileInfo::exists(h.temp.filePath("pwned")));
        QVERIFY(!QFileInfo::exists(folder + "/pwned"));
    }

    // A chosen item reaches the application as one argument after the flag, whatever
    // its name holds: a line break, a leading dash, quotes, a command substitution or a
    // pattern; nothing in it ever runs.
    void chosenNamesReachTheApplicationAsOneArgument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("line break") << QStringLiteral("deux\nlignes $(touch pwned)");
        QTest::newRow("leading dash") << QStringLiteral("-rf");
        QTest::newRow("flag of another verb") << QStringLiteral("--remove-shares");
        QTest::newRow("quotes and backticks") << QStringLiteral("a'b\"c`touch pwned`");
        QTest::newRow("pattern and blanks") << QStringLiteral(" * ?[a] ");
        // A sibling named as the part before the blank would get the verb if the name were cut.
        QTest::newRow("blank between words") << QStringLiteral("Rapport final.pdf");
        QTest::newRow("backslash at the end") << QStringLiteral("fin\\");
        QTest::newRow("dollar and accents") << QStringLiteral("Été $HOME ${IFS} 日本語");
    }
    void chosenNamesReachTheApplicationAsOneArgument()
    {
        QFETCH(QString, name);
        DesktopHome h;
        const QString folder = h.home + QStringLiteral("/Korvane");
        const QString item = folder + QLatin1Char('/') + name;
        QVERIFY(writeText(item, QStringLiteral("x")));
        QVERIFY(h.service().registerFolder(h.executable, folder, std::nullopt));
        const ContextMenuVerb& verb = contextMenuVerbs().first();
        const QStringList expected { shellActionFlag(verb.action), item };

        const QString script = h.data("nautilus/scripts/Korvane/") + verb.label;
        QCOMPARE(h.run(script, { name }, folder), expected);
        QCOMPARE(h.run(script, { item }, h.temp.path()), expected);
        // From a search or the recent files, Files gives the address and the path aside.
        const QString address = QString::fromLatin1(QUrl::fromLocalFile(item).toEncoded());
        QCOMPARE(h.run(script, { address }, h.home, item + QLatin1Char('\n')), expected);
        const QString nemo = h.data("nemo/actions/") + LinuxFileManagerService::nemoActionFileName(2, verb.action);
        const QStringList nemoCommand = nemoArguments(nemo, item);
        QCOMPARE(nemoCommand.size(), 3);
        QCOMPARE(h.run(nemoCommand.first(), nemoCommand.mid(1), h.temp.path()), expected);
        QVERIFY(!QFileInfo::exists(folder + "/pwned"));
        QVERIFY(!QFileInfo::exists(h.temp.filePath("pwned")));
    }

    // A menu left behind by an application that was moved or removed says so on the
    // desktop, and Files' scripts, offered for any selection, refuse several items
    // rather than act on one of them without a word.
    void aMenuThatCannotActSaysWhy()
    {
        DesktopHome h;
        const QString folder = h.home + QStringLiteral("/Korvane");
        const QString first = folder + QStringLiteral("/un");
        QVERIFY(writeText(first, QStringLiteral("x")));
        QVERIFY(writeText(folder + QStringLiteral("/deux"), QStringLiteral("x")));
        QVERIFY(h.service().registerFolder(h.executable, folder, std::nullopt));
        const ContextMenuVerb& verb = contextMenuVerbs().first();
        const QString script = h.data("nautilus/scripts/Korvane/") + verb.label;
        const QStringList nemo
            = nemoArguments(h.data("nemo/actions/") + LinuxFileManagerService::nemoActionFileName(2, verb.action), first);
        QCOMPARE(nemo.size(), 3);

        QCOMPARE(h.run(script, { QStringLiteral("un"), QStringLiteral("deux") }, folder), QStringList());
        QCOMPARE(h.exitCode, 2);
        QCOMPARE(readText(h.notified), LinuxFileManagerService::oneItemMessage);
        QCOMPARE(h.run(script, { QStringLiteral("sftp://serveur/un") }, h.home, QString()), QStringList());
        QCOMPARE(h.exitCode, 2);
        QCOMPARE(readText(h.notified), LinuxFileManagerService::notLocalMessage);

        QVERIFY(QFile::rename(h.executable, h.executable + QStringLiteral(".moved")));
        QCOMPARE(h.run(script, { QStringLiteral("un") }, folder), QStringList());
        QCOMPARE(h.exitCode, 127);
        QCOMPARE(readText(h.notified), LinuxFileManagerService::missingApplicationMessage);
        QVERIFY(h.errorOutput.contains(LinuxFileManagerService::missingApplicationMessage));
        QCOMPARE(h.run(nemo.first(), nemo.mid(1), h.temp.path()), QStringList());
        QCOMPARE(h.exitCode, 127);
        QCOMPARE(readText(h.notified), LinuxFileManagerService::missingApplicationMessage);

        // Registered again from where it now is, the menus follow it.
        QVERIFY(h.service().registerFolder(h.executable + QStringLiteral(".moved"), folder, std::nullopt));
        QCOMPARE(h.run(script, { QStringLiteral("un") }, folder), QStringList({ shellActionFlag(verb.action), first }));
        QCOMPARE(h.run(nemo.first(), nemo.mid(1), h.temp.path()), QStringList({ shellActionFlag(verb.action), first }));
        QVERIFY(!QFileInfo::exists(h.notified));
    }

    // The places follow the folder: one "Korvane" entry, for the folder in use, among the
    // user's own places, which stay as they were written.
    void placesFollowTheFolderAndKeepTheUsersOwn()
    {
        DesktopHome h;
        const QString gtkBookmarks = h.config("gtk-3.0/bookmarks");
        const QString userPlaces = h.data("user-places.xbel");
        // The user's own places, one of them named as ours are.
        const QString own = QStringLiteral(
            "file:///home/alice/Projets Projets\nfile:///home/alice/Musique\nfile:///media/cle/Korvane Korvane\n");
        QVERIFY(writeText(gtkBookmarks, own));
        QVERIFY(writeText(userPlaces, kUserPlaces));
        LinuxFileManagerService service = h.service();

        QVERIFY(service.registerFolder(h.executable, "/home/alice/Korvane", std::nullopt));
        QVERIFY(service.registerFolder(h.executable, "/home/alice/Korvane - Acme #1", std::nullopt));
        QCOMPARE(readText(gtkBookmarks),
            own + QStringLiteral("file:///home/alice/Korvane%20-%20Acme%20%231 Korvane\n"));
        const QString places = readText(userPlaces);
        QCOMPARE(places.count("<title>Korvane</title>"), 1);
        QVERIFY(places.contains("<bookmark href=\"file:///home/alice/Korvane%20-%20Acme%20%231\">"));
        QVERIFY(places.startsWith(kUserPlaces.left(kUserPlaces.indexOf("</xbel>"))));
        QXmlStreamReader reader(places);
        while (!reader.atEnd())
            reader.readNext();
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));

        // Renamed by the user, the entry is still known as ours by its id.
        QString renamed = places;
        renamed.replace("<title>Korvane</title>", "<title>Mon drive</title>");
        QVERIFY(writeText(userPlaces, renamed));
        QVERIFY(service.unregister());
        QCOMPARE(readText(gtkBookmarks), own);
        QCOMPARE(readText(userPlaces), kUserPlaces);
    }

    void onePlaceForTheFolder_data()
    {
        QTest::addColumn<QString>("bookmarks");
        QTest::addColumn<QString>("ownPlace");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("owned");
        const QString ours = QStringLiteral("file:///home/alice/Korvane%20-%20Acme Korvane\n");
        const QString before = QStringLiteral("file:///home/alice/Korvane");
        QTest::newRow("renamed by the user") << "file:///home/alice/Korvane%20-%20Acme Mon drive\n" << QString()
                                             << "file:///home/alice/Korvane%20-%20Acme Mon drive\n" << false;
        QTest::newRow("the user's own, unnamed") << "file:///home/alice/Korvane%20-%20Acme\n" << QString()
                                                 << "file:///home/alice/Korvane%20-%20Acme\n" << false;
        QTest::newRow("as this application writes it") << ours << QString() << ours << true;
        QTest::newRow("ours, for the folder used before") << "file:///home/alice/Korvane Korvane\n" << before << ours
                                                          << true;
        QTest::newRow("ours before, renamed by the user since")
            << "file:///home/alice/Korvane Ancien\n" << before << "file:///home/alice/Korvane Ancien\n" + ours << true;
        QTest::newRow("the user's, named as ours, for another folder")
            << "file:///media/cle/Korvane Korvane\n" << QString() << "file:///media/cle/Korvane Korvane\n" + ours
            << true;
        QTest::newRow("a folder whose name begins alike")
            << "file:///home/alice/Korvane%20-%20Acme%202 Deux\n" << QString()
            << "file:///home/alice/Korvane%20-%20Acme%202 Deux\n" + ours << true;
    }

    // The side pane never shows the folder twice, whoever named its place, and of the
    // places named "Korvane" only the one this application wrote goes.
    void onePlaceForTheFolder()
    {
        QFETCH(QString, bookmarks);
        QFETCH(QString, ownPlace);
        QFETCH(QString, expected);
        QFETCH(bool, owned);
        const LinuxFileManagerService::GtkBookmarks updated = LinuxFileManagerService::gtkBookmarksWith(bookmarks,
            ownPlace.isEmpty() ? std::nullopt : std::optional<QString>(ownPlace),
            QStringLiteral("/home/alice/Korvane - Acme"));
        QCOMPARE(updated.text, expected);
        QCOMPARE(updated.ownPlace.has_value(), owned);
    }

    // What the user has is never made or lost: no places file of KDE's is created (KDE
    // fills its own on first use), one it cannot read is left alone, a script of the
    // user's own in the submenu stays, and only installed file managers get menus.
    void removalAndAbsentPiecesLeaveTheUsersFilesAlone()
    {
        DesktopHome h({ "nautilus" });
        const QString own = h.data("nautilus/scripts/Korvane/Mon script");
        QVERIFY(writeText(own, "#!/bin/sh\n", true));
        QVERIFY(writeText(h.data("user-places.xbel"), "<html>pas des lieux</html>"));
        LinuxFileManagerService service = h.service();

        QVERIFY(!service.registerFolder(h.executable, h.home + "/Korvane", std::nullopt));
        QCOMPARE(readText(h.data("user-places.xbel")), QStringLiteral("<html>pas des lieux</html>"));
        QVERIFY(QFileInfo::exists(h.data("nautilus/scripts/Korvane/Partager…")));
        QVERIFY(!QFileInfo::exists(h.data("kio/servicemenus/korvane.desktop")));
        QVERIFY(!QFileInfo::exists(h.data("nemo/actions")));
        QVERIFY(QFileInfo::exists(h.config("gtk-3.0/bookmarks")));
        DesktopHome all;
        LinuxFileManagerService everyMenu = all.service();
        QVERIFY(everyMenu.registerFolder(all.executable, all.home + "/Korvane", std::nullopt));
        QVERIFY(QFileInfo(everyMenu.nemoLauncherFile()).isExecutable());
        QVERIFY(everyMenu.unregister());
        QCOMPARE(QDir(all.data("nemo/actions")).entryList(QDir::Files), QStringList());

        QFile::remove(h.data("user-places.xbel"));
        QVERIFY(service.unregister());
        QCOMPARE(QDir(h.data("nautilus/scripts/Korvane")).entryList(QDir::Files), QStringList({ "Mon script" }));
        QCOMPARE(readText(h.config("gtk-3.0/bookmarks")), QString());
        QVERIFY(!QFileInfo::exists(h.data("user-places.xbel")));

        // Nothing left to remove, and no home at all: both succeed without writing.
        QFile::remove(own);
        QVERIFY(service.unregister());
        QVERIFY(!QFileInfo::exists(h.data("nautilus/scripts/Korvane")));
        LinuxFileManagerService homeless(std::nullopt);
        QVERIFY(homeless.unregister());
        QVERIFY(!homeless.registerFolder(h.executable, h.home + "/Korvane", std::nullopt));
    }

    void formatsRefuseWhatTheyCannotCarry_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<bool>("desktopFile");
        QTest::addColumn<bool>("nemoAction");
        QTest::newRow("plain") << "/opt/korvane/korvane_app" << true << true;
        QTest::newRow("newline") << "/opt/kor\nExec=/bin/evil/korvane_app" << false << false;
        // Dolphin reads "%%" as "%"; Nemo has no escape for it.
        QTest::newRow("percent") << "/opt/100%f/korvane_app" << true << false;
    }

    // A name a format cannot carry is not written in it, and the registration says so.
    void formatsRefuseWhatTheyCannotCarry()
    {
        QFETCH(QString, executable);
        QFETCH(bool, desktopFile);
        QFETCH(bool, nemoAction);
        QCOMPARE(LinuxFileManagerService::dolphinServiceMenu(executable, std::nullopt).has_value(), desktopFile);
        QCOMPARE(LinuxFileManagerService::nemoAction(executable, contextMenuVerbs().first(), std::nullopt).has_value(),
            nemoAction);
        DesktopHome h;
        LinuxFileManagerService service = h.service();
        // Nemo's actions start the launcher, which carries any executable path.
        QCOMPARE(service.registerFolder(executable, h.home + "/Korvane", std::nullopt), desktopFile);
        QCOMPARE(QFileInfo::exists(h.data("kio/servicemenus/korvane.desktop")), desktopFile);
    }

    // Nemo shows an action's icon only by its name in the icon theme, the one the
    // installation gives the application; without an icon file the key is left out.
    void nemoNamesTheThemeIcon()
    {
        const QString executable = QStringLiteral("/opt/korvane/korvane_app");
        const ContextMenuVerb& verb = contextMenuVerbs().first();
        const std::optional<QString> withIcon
            = LinuxFileManagerService::nemoAction(executable, verb, QStringLiteral("/opt/korvane/data/app_icon.ico"));
        QVERIFY(withIcon);
        QCOMPARE(keyFileValue(*withIcon, "Icon-Name"), QStringLiteral("korvane"));
        const std::optional<QString> without = LinuxFileManagerService::nemoAction(executable, verb, std::nullopt);
        QVERIFY(without);
        QVERIFY(!without->contains(QStringLiteral("Icon-Name")));
    }
};

KORVANE_TEST(LinuxFileManagerTest)

} // namespace korvane::test

#include "linux_file_manager_test.moc"
