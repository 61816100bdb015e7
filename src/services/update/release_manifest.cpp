/*
 * Turns the release host's JSON into a ReleaseManifest and answers questions about it. Parsing is
 * strict: fromJson() reads members through helpers that treat absent and null alike and throw on a
 * wrong type, so a manifest that comes out of it holds only checked values. Comparison is lenient:
 * version texts are reduced to three numbers without failing. Installer addresses are tested
 * twice, on parsing for what may be accepted and in installerUrl() for what a browser can open.
 */
#include "services/update/release_manifest.h"

#include "services/update/invalid_release_manifest.h"

#include <QJsonValue>
#include <QStringList>
#include <QUrl>
#include <array>
#include <cmath>

namespace korvane {

namespace {

const QString kAppInstallerPrefix = QStringLiteral("ms-appinstaller:?source=");

// The member as text; none when absent or null; a wrong type makes the manifest invalid.
std::optional<QString> manifestText(const QJsonObject& json, const QString& key, const QString& where)
{
    // A missing key reads as Undefined, not Null, so both have to be tested to treat them alike.
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw InvalidReleaseManifest(where + key + QStringLiteral(" n'est pas un texte"));
    return value.toString();
}

std::optional<QJsonObject> manifestObject(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        throw InvalidReleaseManifest(key + QStringLiteral(" n'est pas un objet"));
    return value.toObject();
}

qint64 manifestBuildNumber(const QJsonObject& json)
{
    const QJsonValue value = json.value(QStringLiteral("buildNumber"));
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble())
        throw InvalidReleaseManifest(QStringLiteral("buildNumber n'est pas un nombre"));
    // Truncation goes towards zero, so 57.9 gives 57 and -0.5 gives 0. The negated comparison
    // below also refuses NaN, for which a plain "too large" test would be false.
    const double truncated = std::trunc(value.toDouble());
    // Beyond 2^62 the conversion to a 64-bit integer would be undefined.
    if (!(std::fabs(truncated) < 4.6e18))
        throw InvalidReleaseManifest(QStringLiteral("buildNumber hors limites"));
    return static_cast<qint64>(truncated);
}

// The "windows." prefix only serves the error text. An absent address passes through as none; one
// that is present but not acceptable makes the whole manifest invalid instead of being dropped.
std::optional<QString> installerAddress(const QJsonObject& windows, const QString& key)
{
    std::optional<QString> url = manifestText(windows, key, QStringLiteral("windows."));
    if (url && !ReleaseManifest::isAcceptedInstallerUrl(*url))
        throw InvalidReleaseManifest(QStringLiteral("windows.") + key + QStringLiteral(" n'est pas une adresse HTTPS"));
    return url;
}

bool isPlainHttpsUrl(const QString& text)
{
    // Blanks and control characters are refused on the raw text, before QUrl gets a chance to
    // normalise or encode them.
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && url.userInfo().isEmpty();
}

std::array<qint64, 3> versionNumbers(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    std::array<qint64, 3> numbers { 0, 0, 0 };
    for (qsizetype i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const qint64 number = parts.at(i).trimmed().toLongLong(&ok);
        numbers[i] = ok ? number : 0;
    }
    return numbers;
}

} // namespace

ReleaseManifest ReleaseManifest::fromJson(const QJsonObject& json)
{
    const QJsonValue version = json.value(QStringLiteral("version"));
    if (!version.isString())
        throw InvalidReleaseManifest(QStringLiteral("version manquante ou n'est pas un texte"));
    ReleaseManifest manifest;
    manifest.version = version.toString();
    manifest.buildNumber = manifestBuildNumber(json);
    manifest.notes = manifestText(json, QStringLiteral("notes"), {});
    // The result is dropped on purpose: the call is there for its type check, which throws when
    // the member is not text. The same goes for "dmgUrl" below, which is checked as text but not
    // as an address.
    manifestText(json, QStringLiteral("publishedAt"), {});
    if (const std::optional<QJsonObject> windows = manifestObject(json, QStringLiteral("windows"))) {
        manifest.appinstallerUrl = installerAddress(*windows, QStringLiteral("appinstallerUrl"));
        manifest.msixUrl = installerAddress(*windows, QStringLiteral("msixUrl"));
    }
    if (const std::optional<QJsonObject> macos = manifestObject(json, QStringLiteral("macos")))
        manifestText(*macos, QStringLiteral("dmgUrl"), QStringLiteral("macos."));
    return manifest;
}

bool ReleaseManifest::isNewerThan(const QString& installedVersion, qint64 installedBuildNumber) const
{
    const std::array<qint64, 3> offered = versionNumbers(version);
    const std::array<qint64, 3> installed = versionNumbers(installedVersion);
    // Numbers are compared, not text, so 1.10.0 is newer than 1.9.9: the first parts are equal,
    // then 10 > 9 decides and the last part is not looked at.
    for (std::size_t i = 0; i < offered.size(); ++i) {
        if (offered[i] != installed[i])
            return offered[i] > installed[i];
    }
    return buildNumber > installedBuildNumber;
}

std::optional<QString> ReleaseManifest::installerUrl(ReleaseSystem system) const
{
    if (system != ReleaseSystem::Windows)
        return std::nullopt;
    // The update card hands the address to the browser, which opens HTTPS only: an App
    // Installer protocol address is passed over for the MSIX one.
    for (const std::optional<QString>& address : { appinstallerUrl, msixUrl }) {
        if (address && isPlainHttpsUrl(*address))
            return address;
    }
    return std::nullopt;
}

bool ReleaseManifest::isAcceptedInstallerUrl(const QString& url)
{
    if (url.startsWith(kAppInstallerPrefix, Qt::CaseInsensitive)) {
        const QString source = url.mid(kAppInstallerPrefix.size());
        return isPlainHttpsUrl(source) || isPlainHttpsUrl(QUrl::fromPercentEncoding(source.toUtf8()));
    }
    return isPlainHttpsUrl(url);
}

} // namespace korvane
