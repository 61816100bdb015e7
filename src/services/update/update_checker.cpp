/*
 * Runs one update check from request to verdict, and optionally limits how often that happens.
 * check() wraps fetchAndCompare(), which signals every problem by throwing, and turns any
 * exception into UpdateCheckFailed. checkThrottled() sits on top: it reads the last start time
 * from the preferences, stores the new one, then calls check() and keeps only an available update.
 */
#include "services/update/update_checker.h"

#include "core/common/uncaught_error.h"

#include "core/common/clock.h"
#include "platform_adapter/preferences.h"
#include "services/network/http_client.h"
#include "services/network/query_params.h"
#include "services/update/invalid_release_manifest.h"
#include "services/update/update_log.h"

#include <exception>
#include <stdexcept>

namespace korvane {

namespace {

const QString kLocalTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// "57" gives 57; an empty or non-numeric text gives 0, so with equal versions any positive build
// number in the manifest then counts as newer.
qint64 installedBuildNumber(const QString& text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok ? number : 0;
}

} // namespace

UpdateChecker::UpdateChecker(HttpClient& client, Preferences& preferences, QUrl manifestLocation,
    InstalledVersionLookup lookup, const Clock& clock, ReleaseSystem system)
    : m_client(client)
    , m_preferences(preferences)
    , m_manifestLocation(std::move(manifestLocation))
    , m_lookup(std::move(lookup))
    , m_clock(clock)
    , m_system(system)
{
}

QUrl UpdateChecker::manifestLocation(const QUrl& releaseBaseUrl)
{
    if (!releaseBaseUrl.isValid() || releaseBaseUrl.scheme() != QLatin1String("https")
        || releaseBaseUrl.host().isEmpty())
        return {};
    QUrl location = releaseBaseUrl.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    location.setPath(location.path() + manifestPath);
    return location;
}

QCoro::Task<UpdateStatus> UpdateChecker::check()
{
    // Holds the exception beyond the handler, so that it can be described and logged after the
    // catch block has ended.
    std::exception_ptr error;
    try {
        UpdateStatus status = co_await fetchAndCompare();
        co_return status;
    } catch (...) {
        error = std::current_exception();
    }
    qCWarning(lcUpdate).noquote() << "Verification de mise a jour echouee :" << describeError(error);
    co_return UpdateCheckFailed {};
}

QCoro::Task<UpdateStatus> UpdateChecker::fetchAndCompare()
{
    // The empty URL that manifestLocation() returns for an unusable base ends up here, before any
    // request is made.
    if (!m_manifestLocation.isValid() || m_manifestLocation.scheme() != QLatin1String("https"))
        throw std::runtime_error("aucune adresse HTTPS de manifeste dans cette version");
    RequestOptions options;
    options.responseType = ResponseType::Json;
    // The release host gets no credentials, whatever it is.
    options.removeHeader(QByteArrayLiteral("Authorization"));
    options.extras.insert(request_extras::skipAuth, true);
    // This text and noQuery live in the coroutine frame, so they stay valid while the request is
    // suspended.
    const QString location = m_manifestLocation.toString(QUrl::FullyEncoded);
    const QueryParams noQuery;
    QCoro::Task<HttpResponse> fetching = m_client.get(location, noQuery, std::move(options));
    const HttpResponse response = co_await std::move(fetching);
    if (!response.data.isObject())
        throw InvalidReleaseManifest(QStringLiteral("le manifeste n'est pas un objet JSON"));
    const ReleaseManifest manifest = ReleaseManifest::fromJson(response.data.toObject());

    // Looked up anew on each check and only once the manifest has parsed; an exception from the
    // lookup fails the check like a network error.
    const InstalledVersion installed = m_lookup();
    if (!manifest.isNewerThan(installed.version, installedBuildNumber(installed.buildNumber)))
        co_return UpdateUpToDate {};
    const std::optional<QString> installer = manifest.installerUrl(m_system);
    if (installer)
        co_return UpdateAvailable { manifest, *installer };
    // Windows entries without an installer the browser can open: nothing to offer.
    if (m_system == ReleaseSystem::Windows)
        co_return UpdateUpToDate {};
    co_return UpdateFromSystemPackages { manifest };
}

bool UpdateChecker::throttled(const QDateTime& nowUtc) const
{
    // The stored text has no zone and is parsed as local time; msecsTo() then compares instants,
    // so the UTC argument needs no conversion. After 23 hours, 82,800,000 ms is below 86,400,000
    // and the check is held off; at exactly 24 hours it runs.
    const std::optional<QString> stored = m_preferences.getString(lastCheckKey);
    if (!stored)
        return false;
    const QDateTime last = QDateTime::fromString(*stored, Qt::ISODateWithMs);
    if (!last.isValid())
        return false;
    const qint64 elapsedMs = last.msecsTo(nowUtc);
    // A time ahead of now (a clock set back) must not hold the checks off for good.
    return elapsedMs >= 0 && elapsedMs < std::chrono::milliseconds(throttlePeriod).count();
}

QCoro::Task<std::optional<UpdateAvailable>> UpdateChecker::checkThrottled()
{
    const QDateTime now = m_clock.nowUtc();
    if (throttled(now))
        co_return std::nullopt;
    // There is no suspension between the throttle test and this write, so a second call on the
    // same thread during the request already finds the new time.
    m_preferences.setString(lastCheckKey, now.toLocalTime().toString(kLocalTimeFormat));
    const UpdateStatus status = co_await check();
    if (const auto* available = std::get_if<UpdateAvailable>(&status))
        co_return *available;
    co_return std::nullopt;
}

} // namespace korvane
