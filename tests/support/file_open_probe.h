#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace korvane::test {

// A small picture whose every opening is noticed (inotify), so a test can name it in
// hostile markup or a hostile SVG and check that nothing read it.
class FileOpenProbe {
public:
    FileOpenProbe()
        : m_path(m_dir.filePath(QStringLiteral("probe.png")))
    {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(m_path, "PNG");
        m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_watch >= 0)
            ::inotify_add_watch(m_watch, QFile::encodeName(m_path).constData(), IN_OPEN | IN_ACCESS);
    }
    ~FileOpenProbe()
    {
        if (m_watch >= 0)
            ::close(m_watch);
    }
    FileOpenProbe(const FileOpenProbe&) = delete;
    FileOpenProbe& operator=(const FileOpenProbe&) = delete;

    bool isWatching() const { return m_watch >= 0; }
    QString path() const { return m_path; }
    // The path with every "/" written as the HTML entity "&#47;".
    QString entityPath() const
    {
        QString path = m_path;
        return path.replace(QLatin1Char('/'), QStringLiteral("&#47;"));
    }
    // Whether the file was opened or read since the last call.
    bool opened()
    {
        bool any = false;
        char events[4096];
        while (::read(m_watch, events, sizeof events) > 0)
            any = true;
        return any;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    int m_watch = -1;
};

} // namespace korvane::test
