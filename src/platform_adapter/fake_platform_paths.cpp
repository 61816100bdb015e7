/*
 * Derives the folder paths from an absolute, cleaned root, so a relative root is fixed against the
 * working directory at construction; no folder is created on disk.
 */
#include "platform_adapter/fake_platform_paths.h"

#include <QDir>

namespace korvane {

FakePlatformPaths::FakePlatformPaths(const QString& root)
{
    const QString base = QDir::cleanPath(QDir(root).absolutePath());
    m_applicationSupport = base + QStringLiteral("/application-support");
    m_localApplicationData = base + QStringLiteral("/local-app-data");
    m_documents = base + QStringLiteral("/documents");
    m_userProfile = base + QStringLiteral("/profile");
    m_config = base + QStringLiteral("/config");
}

} // namespace korvane
