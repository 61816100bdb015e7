#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace korvane::test {

// A user editing a sync folder at random, from a seed: creates files and folders, edits
// files, renames and moves them, deletes files and folders. Every edit writes lines
// that no other edit writes (the user's name and a counter), and edits only ever add
// lines, so that what a user wrote can be found again in any copy of a file. A deletion
// remembers the lines the user saw go, which are the only ones allowed to vanish.
class SoakEditor : public QObject {
    Q_OBJECT
public:
    SoakEditor(QString root, QString user, quint32 seed, QObject* parent = nullptr);

    // One edit at a random pause of 100 to 400 ms, until stop().
    void start();
    void stop();

    const QSet<QByteArray>& written() const { return m_written; }
    const QSet<QByteArray>& deleted() const { return m_deleted; }
    const QMap<QString, int>& counts() const { return m_counts; }
    QJsonObject report() const;

    // Every line of every file below the root.
    static QSet<QByteArray> linesBelow(const QString& root);
    // Every file below the root, by relative path, to the SHA-256 of its bytes; partial
    // and hidden files left out.
    static QMap<QString, QString> treeBelow(const QString& root);

private:
    void editOnce();
    void scheduleNext();
    QStringList entries(bool folders) const;
    QString pick(const QStringList& from);
    QByteArray nextLine();
    void createFile();
    void createFolder();
    void appendTo(const QString& path);
    void moveFile(const QString& path);
    void renameFolder(const QString& path);
    void deleteFile(const QString& path);
    void deleteFolder(const QString& path);
    void counted(const QString& kind, const QString& path, const QString& target);

    QString m_root;
    QString m_user;
    QRandomGenerator m_random;
    QTimer m_timer;
    bool m_running = false;
    int m_next = 0;
    QSet<QByteArray> m_written;
    QSet<QByteArray> m_deleted;
    QMap<QString, int> m_counts;
};

} // namespace korvane::test
