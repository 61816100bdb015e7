/*
 * Joins the application-support folder and the constant file name into the path of the database.
 */
#include "data_engine/connection/open_executor_native.h"

#include "platform_adapter/platform_paths.h"

#include <QDir>

namespace korvane {

QString databasePath(const PlatformPaths& paths)
{
    return QDir(paths.applicationSupportDir()).filePath(QString::fromLatin1(kDatabaseFileName));
}

} // namespace korvane
