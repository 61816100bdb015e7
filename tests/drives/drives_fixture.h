/*
 * Joins the drive classes to an in-process fake service, so a test can go from an HTTP answer to a
 * stored token or a cubit state without replacing a layer in between. A test creates a
 * DrivesFixture, calls start() and goes on only if it returns true, because the objects held by
 * unique_ptr do not exist before that. Answers are registered on the service, and signIn() stores
 * a token whose claims decide which workspace counts as active. The free functions build the
 * tokens and the drive JSON that the tests serve.
 */
#pragma once

#include "core/common/clock.h"
#include "core/storage/secure_token_storage.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/drives/application/workspace_context_service.h"
#include "features/drives/data/drive_remote_datasource.h"
#include "features/drives/data/drive_repository_impl.h"
#include "features/drives/data/workspace_switch_remote_datasource.h"
#include "features/files/application/follow_active_drive.h"
#include "features/files/application/navigation_history_cubit.h"
#include "features/files/application/permission_cache_service.h"
#include "platform_adapter/in_memory_preferences.h"
#include "platform_adapter/in_memory_secure_store.h"
#include "services/auth/jwt_active_context.h"
#include "services/network/http_client.h"
#include "support/fake_service.h"
#include "support/run_task.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace korvane::test {

// An unsigned access token carrying the given claims (the client never checks signatures).
inline QString accessTokenWithClaims(const QJsonObject& claims)
{
    // Token parts use the URL-safe Base64 alphabet without "=" padding, as the JWT format
    // requires.
    const auto encode = [](const QByteArray& bytes) {
        return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    // Header, claims and signature are joined by dots; the last part is the fixed text "sig",
    // there to give the token its three parts.
    return encode(R"({"alg":"none"})") + QLatin1Char('.') + encode(QJsonDocument(claims).toJson(QJsonDocument::Compact))
        + QStringLiteral(".sig");
}

inline QString accessTokenForOrg(const std::optional<QString>& orgId)
{
    QJsonObject claims { { QStringLiteral("sub"), QStringLiteral("u1") } };
    // Without an organization the claim is left out altogether, not written as null or as empty
    // text.
    if (orgId)
        claims.insert(QStringLiteral("active_org_id"), *orgId);
    return accessTokenWithClaims(claims);
}

// The real HTTP client, data sources, repository, workspace alignment and holder against
// the loopback fake service, with preferences and the secure store in memory; the
// browser's permission cache and history follow the holder as in the application.
struct DrivesFixture {
    // Members are destroyed in reverse order of declaration: the cubit goes first and the service
    // last. Later members are built from references to earlier ones, so keep a new member below
    // whatever it uses.
    FakeService service;
    InMemoryPreferences preferences;
    // Shared with the token storage, so a test can read the raw stored values here while the code
    // under test goes through tokens.
    std::shared_ptr<InMemorySecureStore> secureStore = std::make_shared<InMemorySecureStore>();
    SecureTokenStorage tokens { secureStore };
    JwtActiveContext activeContext { tokens };
    // Time is under the test's control, which lets expiry times be compared exactly.
    ManualClock clock;
    PermissionCacheService permissionCache { clock };
    NavigationHistoryCubit history;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<DriveRemoteDatasource> remote;
    std::unique_ptr<DriveRepositoryImpl> repository;
    std::unique_ptr<WorkspaceSwitchRemoteDatasource> switchRemote;
    std::unique_ptr<WorkspaceContextService> workspaceContext;
    std::unique_ptr<ActiveDriveCubit> cubit;

    bool start()
    {
        // The base URL is read after the service has started. On failure the function leaves early
        // and the pointers stay null.
        if (!service.start())
            return false;
        HttpClientOptions options;
        options.baseUrl = service.baseUrl();
        client = std::make_unique<HttpClient>(options);
        remote = std::make_unique<DriveRemoteDatasource>(*client);
        repository = std::make_unique<DriveRepositoryImpl>(*remote, preferences);
        switchRemote = std::make_unique<WorkspaceSwitchRemoteDatasource>(*client);
        workspaceContext = std::make_unique<WorkspaceContextService>(*switchRemote, activeContext, tokens, clock);
        cubit = std::make_unique<ActiveDriveCubit>(*repository, *workspaceContext);
        // Needs the finished cubit, so it comes last.
        followActiveDrive(*cubit, permissionCache, history);
        return true;
    }

    std::optional<QString> remembered() const { return preferences.getString(QStringLiteral("korvane.last_drive_id")); }

    void signIn(const std::optional<QString>& activeOrgId)
    {
        runTask(tokens.saveAccessToken(accessTokenForOrg(activeOrgId), std::nullopt));
    }

    // Counts requests to the switch path whatever their method, so both POST and DELETE are
    // included.
    int switchRequests() const
    {
        return int(service.requestsTo("*", QStringLiteral("/api/v1/me/active-workspace")).size());
    }
};

// Texts derive from the id: "p1" gives the name "Drive p1" and the root item "root-p1". The type
// is passed through unchecked, so a test can also send a spelling the client does not know.
inline QJsonObject driveJson(const QString& id, const QString& type)
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("name"), QStringLiteral("Drive ") + id },
        { QStringLiteral("type"), type }, { QStringLiteral("ownerUserId"), QStringLiteral("u1") },
        { QStringLiteral("quotaBytes"), 1000 }, { QStringLiteral("usedBytes"), 250 },
        { QStringLiteral("rootItemId"), QStringLiteral("root-") + id } };
}

inline QJsonObject orgDriveJson(const QString& id, const QString& orgId)
{
    QJsonObject json = driveJson(id, QStringLiteral("ORGANIZATION"));
    // driveJson leaves this field out, which is why its drives carry no organization.
    json.insert(QStringLiteral("organizationId"), orgId);
    return json;
}

} // namespace korvane::test
