/*
 * Works out the per-user folders from environment variables, with defaults below the home folder.
 * Most lookups go through baseDir, which takes the variable when it is usable and otherwise builds
 * on userProfileDir. documentsDir also reads a settings file in the configuration folder. Nothing
 * is cached here and no folder is created.
 */
#include "platform_adapter/xdg_platform_paths.h"

#include "platform_adapter/environment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace korvane {

namespace {

const QString kAppFolder = QStringLiteral("korvane");

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(path);
}

bool usable(const QString& path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path);
}

} // namespace

XdgPlatformPaths::XdgPlatformPaths(const Environment& environment)
    : m_environment(environment)
{
}

QString XdgPlatformPaths::userProfileDir() const
{
    const QString home = m_environment.variableOr(QStringLiteral("HOME"));
    // The order is HOME, then Qt's own idea of the home folder, then the file system root, so the
    // result is absolute even when HOME is empty or relative.
    if (usable(home))
        return cleanAbsolute(home);
    const QString fallback = QDir::homePath();
    return usable(fallback) ? cleanAbsolute(fallback) : QDir::rootPath();
}

QString XdgPlatformPaths::baseDir(const char* variable, const QString& fallbackBelowHome) const
{
    const QString value = m_environment.variableOr(QString::fromLatin1(variable));
    if (usable(value))
        return cleanAbsolute(value);
    return cleanAbsolute(userProfileDir() + QLatin1Char('/') + fallbackBelowHome);
}

QString XdgPlatformPaths::applicationSupportDir() const
{
    return baseDir("XDG_DATA_HOME", QStringLiteral(".local/share")) + QLatin1Char('/') + kAppFolder;
}

QString XdgPlatformPaths::localApplicationDataDir() const
{
    // Unlike the data and configuration folders, this is the bare base folder without the
    // application's name.
    return baseDir("XDG_STATE_HOME", QStringLiteral(".local/state"));
}

QString XdgPlatformPaths::configDir() const
{
    return baseDir("XDG_CONFIG_HOME", QStringLiteral(".config")) + QLatin1Char('/') + kAppFolder;
}

QString XdgPlatformPaths::documentsDir() const
{
    const QString home = userProfileDir();
    // The file sits directly in the configuration base, so configDir, which adds the application's
    // folder, can't be used here.
    QFile file(baseDir("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/user-dirs.dirs"));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Lines look like: XDG_DOCUMENTS_DIR="$HOME/Documents"
        static const QRegularExpression line(QStringLiteral(R"re(^\s*XDG_DOCUMENTS_DIR\s*=\s*"(.*)"\s*$)re"));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString& text : lines) {
            const QRegularExpressionMatch match = line.match(text);
            if (!match.hasMatch())
                continue;
            QString value = match.captured(1);
            // With a home of "/home/u", "$HOME/Docs" becomes "/home/u/Docs": mid(5) skips the five
            // characters of "$HOME".
            if (value.startsWith(QStringLiteral("$HOME")))
                value = home + value.mid(5);
            // An entry that names the home folder itself, such as "$HOME/", is the convention for
            // a folder that is switched off. It is passed over like a relative one, and the search
            // goes on.
            if (usable(value) && cleanAbsolute(value) != home)
                return cleanAbsolute(value);
        }
    }
    return home + QStringLiteral("/Documents");
}

} // namespace korvane
