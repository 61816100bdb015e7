/*
 * Makes random edits in a real folder from a seeded generator and keeps the records needed to
 * check afterwards that no text got lost. A single-shot timer runs editOnce(), which lists the
 * files on disk afresh, draws a kind of edit and hands a picked path to the method for it; the
 * timer is then armed again until stop(). Edits that succeed are logged and tallied through
 * counted(), while nextLine() and the two deletions fill the sets of written and deleted lines
 * that report() hands out.
 */
#include "sync/soak/soak_editor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QDebug>
#include <QJsonArray>
#include <algorithm>

namespace korvane::test {

namespace {

// Looks at the last name alone, so callers pass fileName() and not a path. The three walks over a
// folder share this test, so a file the editor cannot pick is also missing from the trees being
// compared.
bool soakIgnored(const QString& name)
{
    return name.startsWith(QLatin1Char('.')) || name.endsWith(QStringLiteral(".korvane-part"));
}

// A file that cannot be opened, for example because it went away after it was listed, reads as
// empty; callers cannot tell the two apart.
QByteArray soakFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonArray soakSortedLines(const QSet<QByteArray>& lines)
{
    // A QSet has no stable order, and sorting makes equal sets print alike. The order is bytewise:
    // "a:10" comes before "a:2".
    QList<QByteArray> sorted(lines.cbegin(), lines.cend());
    std::sort(sorted.begin(), sorted.end());
    QJsonArray array;
    for (const QByteArray& line : sorted)
        array.append(QString::fromUtf8(line));
    return array;
}

} // namespace

SoakEditor::SoakEditor(QString root, QString user, quint32 seed, QObject* parent)
    : QObject(parent)
    , m_root(std::move(root))
    , m_user(std::move(user))
    , m_random(seed)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The timer is armed again after the edit has returned, so the pause counts from the end
        // of one edit and two edits cannot overlap.
        editOnce();
        scheduleNext();
    });
}

void SoakEditor::start()
{
    m_running = true;
    scheduleNext();
}

void SoakEditor::stop()
{
    m_running = false;
    m_timer.stop();
}

void SoakEditor::scheduleNext()
{
    // bounded(300) gives 0 to 299, so the pause is 100 to 399 ms. It is drawn from the same
    // generator as the edits, so an added or dropped draw here shifts every later choice of a
    // seed.
    if (m_running)
        m_timer.start(100 + int(m_random.bounded(300)));
}

void SoakEditor::counted(const QString& kind, const QString& path, const QString& target)
{
    ++m_counts[kind];
    // With the time in each line (the parent sets the message pattern), a client's log
    // tells which of the user's edits came before which of the engine's steps.
    const QDir root(m_root);
    if (target.isEmpty())
        qInfo().noquote() << "soak: edit" << kind << root.relativeFilePath(path);
    else
        qInfo().noquote() << "soak: edit" << kind << root.relativeFilePath(path) << "->" << root.relativeFilePath(target);
}

QJsonObject SoakEditor::report() const
{
    QJsonObject counts;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        counts.insert(it.key(), it.value());
    return QJsonObject { { QStringLiteral("written"), soakSortedLines(m_written) },
        { QStringLiteral("deleted"), soakSortedLines(m_deleted) }, { QStringLiteral("counts"), counts } };
}

QSet<QByteArray> SoakEditor::linesBelow(const QString& root)
{
    QSet<QByteArray> lines;
    QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (soakIgnored(QFileInfo(path).fileName()))
            continue;
        for (const QByteArray& line : soakFileBytes(path).split('\n')) {
            // The newline at the end of a file leaves an empty last piece, "a:5\n" giving "a:5"
            // and "", which is no line.
            if (!line.isEmpty())
                lines.insert(line);
        }
    }
    return lines;
}

QMap<QString, QString> SoakEditor::treeBelow(const QString& root)
{
    QMap<QString, QString> tree;
    QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (soakIgnored(QFileInfo(path).fileName()))
            continue;
        // Relative keys let trees from different homes be compared with each other and with the
        // service's paths.
        tree.insert(QDir(root).relativeFilePath(path),
            QString::fromLatin1(QCryptographicHash::hash(soakFileBytes(path), QCryptographicHash::Sha256).toHex()));
    }
    return tree;
}

QStringList SoakEditor::entries(bool folders) const
{
    QStringList found;
    QDirIterator it(m_root, folders ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!soakIgnored(QFileInfo(path).fileName()))
            found.append(path);
    }
    // The order of a directory walk is up to the file system. Sorted, the same draw picks the same
    // path whenever the same entries exist.
    found.sort();
    return found;
}

QString SoakEditor::pick(const QStringList& from)
{
    // An empty list gives an empty path and uses no draw; the edits that take a path return on an
    // empty one.
    return from.isEmpty() ? QString() : from.at(int(m_random.bounded(quint32(from.size()))));
}

QByteArray SoakEditor::nextLine()
{
    // The counter also numbers folders and new names, so line numbers have gaps but none repeats.
    // The line counts as written from here on, which is why callers open the file first.
    const QByteArray line = QStringLiteral("%1:%2").arg(m_user).arg(++m_next).toUtf8();
    m_written.insert(line);
    return line;
}

void SoakEditor::editOnce()
{
    const QStringList files = entries(false);
    const quint32 roll = m_random.bounded(100u);
    // Out of 100 rolls, 25 create a file, 7 a folder, 30 append, 18 move, 4 rename a folder, 13
    // delete a file and 3 a folder. With fewer than three files a file is created whatever the
    // roll, so deletions cannot empty the folder for good.
    if (files.size() < 3 || roll < 25)
        createFile();
    else if (roll < 32)
        createFolder();
    else if (roll < 62)
        appendTo(pick(files));
    else if (roll < 80)
        moveFile(pick(files));
    else if (roll < 84)
        renameFolder(pick(entries(true)));
    else if (roll < 97)
        deleteFile(pick(files));
    else
        deleteFolder(pick(entries(true)));
}

void SoakEditor::createFile()
{
    QStringList folders = entries(true);
    folders.append(m_root);
    // The number nextLine() will take below, so that a-5.txt starts with the line a:5. A failed
    // open uses up no number.
    const QString path = QDir(pick(folders)).filePath(QStringLiteral("%1-%2.txt").arg(m_user).arg(m_next + 1));
    QFile file(path);
    if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        return;
    file.write(nextLine() + '\n');
    counted(QStringLiteral("create"), path, QString());
}

void SoakEditor::createFolder()
{
    QStringList folders = entries(true);
    if (folders.size() >= 12)
        return;
    // Keeps the folders directly below the root: "x" has no slash in its relative path, "x/y" has
    // one and goes. New folders are thus made at most two levels deep.
    folders.removeIf([this](const QString& folder) { return QDir(m_root).relativeFilePath(folder).count('/') >= 1; });
    folders.append(m_root);
    const QString path = QDir(pick(folders)).filePath(QStringLiteral("%1-d%2").arg(m_user.toUpper()).arg(++m_next));
    if (QDir().mkdir(path))
        counted(QStringLiteral("mkdir"), path, QString());
}

void SoakEditor::appendTo(const QString& path)
{
    QFile file(path);
    // Append mode would create a missing file, so a file that was listed but has since gone has to
    // be caught first.
    if (path.isEmpty() || !file.exists() || !file.open(QIODevice::Append))
        return;
    file.write(nextLine() + '\n');
    counted(QStringLiteral("edit"), path, QString());
}

void SoakEditor::moveFile(const QString& path)
{
    if (path.isEmpty())
        return;
    QStringList folders = entries(true);
    folders.append(m_root);
    // Half of the moves stay in the file's folder and are plain renames. The others draw from all
    // folders and the root, which may give the same folder again.
    const QString folder = m_random.bounded(2u) == 0 ? QFileInfo(path).absolutePath() : pick(folders);
    const QString target = QDir(folder).filePath(QStringLiteral("%1-r%2.txt").arg(m_user).arg(++m_next));
    if (QFile::rename(path, target))
        counted(QStringLiteral("move"), path, target);
}

void SoakEditor::renameFolder(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString target
        = QDir(QFileInfo(path).absolutePath()).filePath(QStringLiteral("%1-rd%2").arg(m_user.toUpper()).arg(++m_next));
    if (QDir().rename(path, target))
        counted(QStringLiteral("rename folder"), path, target);
}

void SoakEditor::deleteFile(const QString& path)
{
    if (path.isEmpty())
        return;
    // The bytes must be read before the removal, but they count as deleted only once it has
    // succeeded; otherwise a line still on disk would be excused.
    const QByteArray bytes = soakFileBytes(path);
    if (!QFile::remove(path))
        return;
    for (const QByteArray& line : bytes.split('\n')) {
        if (!line.isEmpty())
            m_deleted.insert(line);
    }
    counted(QStringLiteral("delete"), path, QString());
}

void SoakEditor::deleteFolder(const QString& path)
{
    if (path.isEmpty())
        return;
    // Gathered while the files still exist, for the same reason as in deleteFile().
    const QSet<QByteArray> lines = linesBelow(path);
    if (!QDir(path).removeRecursively())
        return;
    m_deleted.unite(lines);
    counted(QStringLiteral("delete folder"), path, QString());
}

} // namespace korvane::test

#include "moc_soak_editor.cpp"
