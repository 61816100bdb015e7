#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

namespace korvane {

// The files of a ZIP or TAR archive (by its name), with their sizes, read from the
// archive's headers only.
class ArchiveViewer : public QWidget {
    Q_OBJECT
public:
    ArchiveViewer(const QByteArray& bytes, const QString& fileName, QWidget* parent = nullptr);
};

} // namespace korvane
