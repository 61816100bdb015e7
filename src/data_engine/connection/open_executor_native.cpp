#include "data_engine/connection/open_executor_native.h"

#include <QDir>
#include <QStandardPaths>

namespace korvane {

QString defaultDatabasePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir::toNativeSeparators(QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName)));
}

} // namespace korvane
