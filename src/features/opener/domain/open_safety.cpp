#include "features/opener/domain/open_safety.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace korvane {

namespace {

// Programs, scripts, launchers and installers of the desktop systems the files of a
// drive come from; lower case, without the dot.
const QSet<QString>& runnableExtensions()
{
    static const QSet<QString> extensions {
        // Windows programs, scripts, shortcuts and installers
        QStringLiteral("exe"),
        QStringLiteral("com"),
        QStringLiteral("bat"),
        QStringLiteral("cmd"),
        QStringLiteral("lnk"),
        QStringLiteral("ps1"),
        QStringLiteral("psm1"),
        QStringLiteral("psd1"),
        QStringLiteral("vbs"),
        QStringLiteral("vbe"),
        QStringLiteral("js"),
        QStringLiteral("jse"),
        QStringLiteral("wsf"),
        QStringLiteral("wsh"),
        QStringLiteral("msi"),
        QStringLiteral("msp"),
        QStringLiteral("mst"),
        QStringLiteral("scr"),
        QStringLiteral("hta"),
        QStringLiteral("cpl"),
        QStringLiteral("pif"),
        QStringLiteral("reg"),
        QStringLiteral("inf"),
        QStringLiteral("url"),
        QStringLiteral("scf"),
        QStringLiteral("msc"),
        QStringLiteral("application"),
        QStringLiteral("gadget"),
        QStringLiteral("appref-ms"),
        QStringLiteral("settingcontent-ms"),
        QStringLiteral("library-ms"),
        QStringLiteral("appx"),
        QStringLiteral("appxbundle"),
        QStringLiteral("msix"),
        QStringLiteral("diagcab"),
        QStringLiteral("jar"),
        QStringLiteral("jnlp"),
        // Windows help files, which run the scripts they hold
        QStringLiteral("chm"),
        QStringLiteral("hlp"),
        // Script components and Windows shell scripts
        QStringLiteral("wsc"),
        QStringLiteral("sct"),
        QStringLiteral("ws"),
        QStringLiteral("shb"),
        QStringLiteral("shs"),
        QStringLiteral("msh"),
        QStringLiteral("msh1"),
        QStringLiteral("msh2"),
        QStringLiteral("mshxml"),
        QStringLiteral("msh1xml"),
        QStringLiteral("msh2xml"),
        QStringLiteral("ps1xml"),
        QStringLiteral("ps2"),
        QStringLiteral("ps2xml"),
        QStringLiteral("psc1"),
        QStringLiteral("psc2"),
        // Excel add-ins, which run their code as they open
        QStringLiteral("xll"),
        QStringLiteral("xla"),
        QStringLiteral("xlam"),
        // Disk images, mounted on opening, whose own files then open without a warning
        QStringLiteral("iso"),
        QStringLiteral("img"),
        QStringLiteral("vhd"),
        QStringLiteral("vhdx"),
        // Shell search and web application launchers
        QStringLiteral("search-ms"),
        QStringLiteral("searchconnector-ms"),
        QStringLiteral("xbap"),
        // Linux launchers, packages and scripts
        QStringLiteral("desktop"),
        QStringLiteral("sh"),
        QStringLiteral("bash"),
        QStringLiteral("zsh"),
        QStringLiteral("csh"),
        QStringLiteral("ksh"),
        QStringLiteral("fish"),
        QStringLiteral("run"),
        QStringLiteral("bin"),
        QStringLiteral("appimage"),
        QStringLiteral("deb"),
        QStringLiteral("rpm"),
        QStringLiteral("flatpakref"),
        QStringLiteral("py"),
        QStringLiteral("pyw"),
        QStringLiteral("pl"),
        QStringLiteral("rb"),
        QStringLiteral("php"),
        // macOS
        QStringLiteral("app"),
        QStringLiteral("command"),
        QStringLiteral("pkg"),
        QStringLiteral("workflow"),
        QStringLiteral("scpt"),
    };
    return extensions;
}

// A script ("#!") or an ELF program, whatever its name says.
bool startsLikeProgram(const QString& path, bool& readable)
{
    QFile file(path);
    readable = file.open(QIODevice::ReadOnly);
    if (!readable)
        return false;
    const QByteArray head = file.read(4);
    return head.startsWith("#!")
        || head.startsWith("\x7f"
                           "ELF");
}

} // namespace

bool OpenSafety::hasRunnableExtension(const QString& fileName)
{
    // Trailing dots and spaces are dropped by Windows when it opens a file.
    QString name = fileName;
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    return runnableExtensions().contains(name.mid(dot + 1).toLower());
}

bool OpenSafety::isSafeToOpen(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    // A link is judged by what it points to, and by its own name.
    const QFileInfo target(info.canonicalFilePath());
    if (hasRunnableExtension(info.fileName()) || hasRunnableExtension(target.fileName()))
        return false;
    if (target.permissions() & (QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther))
        return false;
    bool readable = false;
    if (startsLikeProgram(target.filePath(), readable))
        return false;
    return readable;
}

} // namespace korvane
