#pragma once

#include "platform_adapter/platform_paths.h"

namespace korvane {

// Every folder below one root, for tests (typically a QTemporaryDir):
//   root/application-support, root/local-app-data, root/documents, root/profile, root/config
// Each folder can be moved elsewhere with its setter.
class FakePlatformPaths final : public PlatformPaths {
public:
    explicit FakePlatformPaths(const QString& root);

    QString applicationSupportDir() const override { return m_applicationSupport; }
    QString localApplicationDataDir() const override { return m_localApplicationData; }
    QString documentsDir() const override { return m_documents; }
    QString userProfileDir() const override { return m_userProfile; }
    QString configDir() const override { return m_config; }

    void setApplicationSupportDir(const QString& path) { m_applicationSupport = path; }
    void setLocalApplicationDataDir(const QString& path) { m_localApplicationData = path; }
    void setDocumentsDir(const QString& path) { m_documents = path; }
    void setUserProfileDir(const QString& path) { m_userProfile = path; }
    void setConfigDir(const QString& path) { m_config = path; }

private:
    QString m_applicationSupport;
    QString m_localApplicationData;
    QString m_documents;
    QString m_userProfile;
    QString m_config;
};

} // namespace korvane
