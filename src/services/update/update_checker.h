#pragma once

#include "services/update/installed_version.h"
#include "services/update/release_manifest.h"
#include "services/update/update_status.h"

#include <QCoroTask>
#include <QDateTime>
#include <QUrl>
#include <chrono>
#include <optional>

namespace korvane {

class Clock;
class HttpClient;
class Preferences;

// Tells whether a newer release is published: fetches the release manifest from the
// release host, anonymously, and compares it with the installed version. It downloads
// and runs nothing; the caller offers the installer address of an UpdateAvailable.
//   UpdateChecker checker(client, preferences, UpdateChecker::manifestLocation(releaseHost), lookup);
//   const UpdateStatus status = co_await checker.check();
class UpdateChecker {
public:
    static inline const QString manifestPath = QStringLiteral("/korvane-releases/desktop/korvane/releases.json");
    // The local time the last throttled check started, ISO-8601 without a zone.
    static inline const QString lastCheckKey = QStringLiteral("app_update.last_check_at");
    static constexpr std::chrono::hours throttlePeriod { 24 };

    // `system`: whose installers the manifest is read for.
    UpdateChecker(HttpClient& client, Preferences& preferences, QUrl manifestLocation, InstalledVersionLookup lookup,
        const Clock& clock, ReleaseSystem system = thisReleaseSystem());

    // The manifest's address on a release host given as an HTTPS base URL; an invalid
    // URL when the base is empty or not HTTPS (every check then fails).
    static QUrl manifestLocation(const QUrl& releaseBaseUrl);

    // One check, whenever asked; never throws. A newer release is UpdateAvailable with
    // the installer of this system; on Windows, one without a Windows installer is
    // UpdateUpToDate; on a system the manifest has no installers for, it is
    // UpdateFromSystemPackages. Any error (network, status, a body that is not a valid
    // manifest, the version lookup) is logged and gives UpdateCheckFailed.
    QCoro::Task<UpdateStatus> check();

    // At most one check per 24 hours: nothing without a request when the last one
    // started less than 24 hours ago; otherwise the start time is stored first (so a
    // failed check waits 24 hours too) and the answer is the available update, or
    // nothing. A stored time that does not parse, or lies ahead of now, lets the check
    // run. Throws only when the preferences cannot be written.
    QCoro::Task<std::optional<UpdateAvailable>> checkThrottled();

private:
    QCoro::Task<UpdateStatus> fetchAndCompare();
    bool throttled(const QDateTime& nowUtc) const;

    HttpClient& m_client;
    Preferences& m_preferences;
    QUrl m_manifestLocation;
    InstalledVersionLookup m_lookup;
    const Clock& m_clock;
    ReleaseSystem m_system;
};

} // namespace korvane
