#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

// The path rules of one operating system as pure text functions: nothing here touches
// the file system, so Windows-shaped algorithms run and are tested on any machine.
//   const PathRules& win = PathRules::windows();
//   win.normalize("C:/Users/./alice/../bob//") == "C:\\Users\\bob"
//   win.isInside("c:\\users\\BOB\\x", "C:\\Users\\bob") == true
//   win.isValidFileName("CON.txt") == false
class PathRules {
public:
    virtual ~PathRules() = default;

    static const PathRules& windows();
    static const PathRules& posix();
    // The rules of the machine the program runs on (POSIX here).
    static const PathRules& native();

    // The preferred separator, and every character accepted as one.
    virtual QChar separator() const = 0;
    virtual bool isSeparator(QChar c) const = 0;
    virtual Qt::CaseSensitivity caseSensitivity() const = 0;
    // True for a path that names the same place whatever the current folder is
    // ("C:\x" or "\\server\share\x" on Windows, "/x" on POSIX).
    virtual bool isAbsolute(const QString& path) const = 0;
    // Device names that cannot be file names ("CON", "nul.txt", "COM1" on Windows).
    virtual bool isReservedName(const QString& name) const = 0;
    // A character that may not appear in a file name.
    virtual bool isInvalidCharacter(QChar c) const = 0;
    // One component that can be created as is: not empty, not "." or "..", no invalid
    // character, not reserved, and on Windows not ending with a blank or a dot.
    virtual bool isValidFileName(const QString& name) const;

    // The root prefix in normalised form: "C:\", "C:" (drive-relative), "\\server\share\",
    // "\" (rooted) on Windows; "/" on POSIX; "" for a relative path.
    QString root(const QString& path) const;
    // Separators made uniform, repeated separators, "." and ".." segments resolved (".."
    // never climbs above the root; leading ".." of a relative path stay), and no trailing
    // separator except the root's. A relative path that cancels out gives "".
    QString normalize(const QString& path) const;
    // The components of the normalised path below its root.
    QStringList components(const QString& path) const;
    // base, one separator, child; an absolute child is returned unchanged. No dot
    // resolution: check the result with isInside() when child comes from outside.
    QString join(const QString& base, const QString& child) const;
    // The normalised parent; "" for a root or a single relative component.
    QString parent(const QString& path) const;
    // The last component of the normalised path; "" for a root.
    QString fileName(const QString& path) const;
    // Same normalised path, letter case ignored where the system ignores it.
    bool equals(const QString& a, const QString& b) const;
    // path lies strictly below folder (both normalised first).
    bool isInside(const QString& path, const QString& folder) const;
    // path relative to folder: "" when they are equal, nothing when path is not below it.
    std::optional<QString> relativePath(const QString& path, const QString& folder) const;
    // Every separator replaced by the preferred one.
    QString withPreferredSeparators(const QString& path) const;

protected:
    struct RootSplit {
        QString root; // normalised
        qsizetype length = 0; // characters of the path that form the root
    };
    virtual RootSplit splitRoot(const QString& path) const = 0;
};

} // namespace korvane
