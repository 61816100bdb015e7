#pragma once

#include <QString>
#include <QStringList>

namespace korvane {

// The build-time defines as texts, exactly as compiled.
struct AppConfigValues {
    QString apiBaseUrl;
    QString publicShareUrl;
    QString docsEditorHosts; // comma-separated host names
    QString tlsCertPins; // comma-separated pins; empty turns pinning off

    bool operator==(const AppConfigValues&) const = default;
};

// The application's endpoints, fixed at build time and never read from a file at run
// time. Built from the compiled values unless a test passes its own.
class AppConfig {
public:
    AppConfig();
    explicit AppConfig(AppConfigValues values);

    // The values this binary was built with.
    static AppConfigValues compiledValues();
    // The release host's base URL (HTTPS); empty when the build names none, and then
    // every update check fails.
    static QString releaseBaseUrl();
    // This build's version ("0.1.0") and build number ("0").
    static QString applicationVersion();
    static QString buildNumber();
    // The storage page's upgrade roads: the sales address, the billing host and the
    // banking zone its payment sentence names.
    static QString storageSalesEmail();
    static QString storageBillingUrl();
    static QString storageBankingZone();

    const AppConfigValues& values() const { return m_values; }
    const QString& apiBaseUrl() const { return m_values.apiBaseUrl; }
    const QString& publicShareUrl() const { return m_values.publicShareUrl; }
    // Each entry trimmed and lower-cased; empty entries dropped.
    QStringList docsEditorHosts() const;
    // Each entry trimmed; empty entries dropped. Empty turns pinning off.
    QStringList tlsCertPins() const;

    // What makes this build unfit to ship, in check order; empty when usable.
    QStringList deploymentProblems() const;

    // Host names that mean "this machine", compared with a URL's lower-cased host.
    static bool isLocalHost(const QString& lowerCaseHost);

private:
    AppConfigValues m_values;
};

} // namespace korvane
