#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace korvane {

// The systems a release manifest can describe installers for.
enum class ReleaseSystem { Windows, MacOs, Linux };

// The system this build runs on.
constexpr ReleaseSystem thisReleaseSystem()
{
#if defined(Q_OS_WIN)
    return ReleaseSystem::Windows;
#elif defined(Q_OS_MACOS)
    return ReleaseSystem::MacOs;
#else
    return ReleaseSystem::Linux;
#endif
}

// The release manifest the release host publishes:
//   {"version": "1.4.2", "buildNumber": 57, "notes": "...", "publishedAt": "2024-05-01T08:00:00Z",
//    "windows": {"appinstallerUrl": "https://...", "msixUrl": "https://..."}, "macos": {"dmgUrl": "..."}}
// Only "version" is required; null counts as absent for the others.
struct ReleaseManifest {
    QString version;
    qint64 buildNumber = 0;
    std::optional<QString> notes;
    std::optional<QString> appinstallerUrl;
    std::optional<QString> msixUrl;

    bool operator==(const ReleaseManifest&) const = default;

    // Throws InvalidReleaseManifest when a member has another type than the one above
    // (a number for "buildNumber", truncated; texts and objects for the rest), or when a
    // Windows installer address is not one isAcceptedInstallerUrl() takes.
    static ReleaseManifest fromJson(const QJsonObject& json);

    // Newer than the installed release: the first of major, minor and patch that differs
    // decides, numerically; with all three equal, the larger build number. A version
    // reads as its first three dot-separated numbers, a missing or non-numeric part as 0
    // ("1.2" is 1.2.0, "2.1.3-beta" is 2.1.0).
    bool isNewerThan(const QString& installedVersion, qint64 installedBuildNumber) const;

    // The address the update card opens in the browser for an installer of `system`. For
    // Windows: the App Installer address when it is an HTTPS one, else the MSIX address
    // when it is; nothing otherwise (an address the browser cannot open is never
    // offered). The manifest holds no installer another system may run (its macOS entry
    // is not used), so for any other system: nothing.
    std::optional<QString> installerUrl(ReleaseSystem system) const;

    // The only addresses an installer may be offered from: an absolute HTTPS address with
    // a host and no user name or password, or "ms-appinstaller:?source=" followed by one.
    // Anything else (another scheme, a local file, blanks or control characters) is refused,
    // so that the update prompt can never point at something to run from elsewhere.
    static bool isAcceptedInstallerUrl(const QString& url);
};

} // namespace korvane
