/*
 * Plays the account endpoints on a FakeService from state held in this object. The constructor
 * registers handlers that read the public members when a request arrives, so a test's change to
 * profile, password or sessions shows in the next answer. Requests change the same members, which
 * lets a test check the outcome there. Turning on the second factor takes two calls in order,
 * enroll then verify, joined by m_enrolling. The handlers capture this, so the object must stay in
 * place while the service may still call them.
 */
#include "support/fake_account_service.h"

namespace korvane::test {

FakeAccountService::FakeAccountService(FakeService& service)
{
    // userId and notificationPrefs are not among the keys updateProfile() touches, so a PUT leaves
    // them as set here.
    profile = QJsonObject { { QStringLiteral("userId"), QStringLiteral("u-1") },
        { QStringLiteral("locale"), QStringLiteral("fr") },
        { QStringLiteral("timezone"), QStringLiteral("Europe/Paris") },
        { QStringLiteral("notificationPrefs"), QJsonObject { { QStringLiteral("email"), true } } } };

    service.on("GET", QStringLiteral("/api/v1/profile/me"),
        [this](const RecordedRequest&) { return FakeResponse::data(profile); });
    service.on("PUT", QStringLiteral("/api/v1/profile/me"),
        [this](const RecordedRequest& request) { return updateProfile(request); });
    service.on("POST", QStringLiteral("/api/v1/users/me/password"),
        [this](const RecordedRequest& request) { return changePassword(request); });

    service.on("GET", QStringLiteral("/api/v1/auth/mfa/status"), [this](const RecordedRequest&) {
        return FakeResponse::data(QJsonObject { { QStringLiteral("enabled"), mfaEnabled } });
    });
    // Enrolling opens the way for verify() but leaves mfaEnabled alone: the factor counts as on
    // after a code is accepted.
    service.on("POST", QStringLiteral("/api/v1/auth/mfa/enroll"), [this](const RecordedRequest&) {
        m_enrolling = true;
        return FakeResponse::data(QJsonObject {
            { QStringLiteral("secret"), enrollmentSecret }, { QStringLiteral("otpauth_uri"), otpauthUri() } });
    });
    service.on("POST", QStringLiteral("/api/v1/auth/mfa/verify"),
        [this](const RecordedRequest& request) { return verify(request); });
    service.on("DELETE", QStringLiteral("/api/v1/auth/mfa"), [this](const RecordedRequest&) {
        mfaEnabled = false;
        return FakeResponse::noContent();
    });
    service.on("GET", QStringLiteral("/api/v1/auth/mfa/recovery-codes"), [this](const RecordedRequest&) {
        return FakeResponse::data(
            QJsonObject { { QStringLiteral("remaining"), recoveryRemaining }, { QStringLiteral("low"), recoveryLow } });
    });
    service.on("POST", QStringLiteral("/api/v1/auth/mfa/recovery-codes"),
        [this](const RecordedRequest&) { return issueCodes(); });

    service.on("GET", QStringLiteral("/api/v1/sessions"),
        [this](const RecordedRequest&) { return FakeResponse::data(sessions); });
    service.on("DELETE", QStringLiteral("/api/v1/sessions/:id"),
        [this](const RecordedRequest& request) { return revokeOne(request); });
    service.on("DELETE", QStringLiteral("/api/v1/sessions"), [this](const RecordedRequest&) { return revokeOthers(); });
}

QString FakeAccountService::otpauthUri() const
{
    // Joined with + because arg() would take the %40 of the address for a place marker and replace
    // it.
    return QStringLiteral("otpauth://totp/Korvane:jeanne.martin%40exemple.fr?secret=") + enrollmentSecret
        + QStringLiteral("&issuer=Korvane");
}

QJsonObject FakeAccountService::sessionJson(
    const QString& id, const QString& device, const QString& userAgent, const QString& lastSeenAt, bool current)
{
    // Empty texts leave their key out instead of sending "", so a test can play a session whose
    // device or last use is unknown. id and current are present in any case.
    QJsonObject session { { QStringLiteral("id"), id }, { QStringLiteral("current"), current } };
    if (!device.isEmpty())
        session.insert(QStringLiteral("device"), device);
    if (!userAgent.isEmpty())
        session.insert(QStringLiteral("user_agent"), userAgent);
    if (!lastSeenAt.isEmpty())
        session.insert(QStringLiteral("last_seen_at"), lastSeenAt);
    return session;
}

FakeResponse FakeAccountService::updateProfile(const RecordedRequest& request)
{
    const QJsonObject body = request.jsonObject();
    // A key that is absent, empty or not a string is removed, so a PUT must carry the texts it
    // wants kept. With the starting profile, {"locale": "en"} changes the locale and drops the
    // timezone.
    for (const char* key : { "avatarUrl", "locale", "timezone", "phone", "bio" }) {
        const QString name = QLatin1String(key);
        if (body.value(name).toString().isEmpty())
            profile.remove(name);
        else
            profile.insert(name, body.value(name));
    }
    return FakeResponse::data(profile);
}

FakeResponse FakeAccountService::changePassword(const RecordedRequest& request)
{
    const QJsonObject body = request.jsonObject();
    if (body.value(QStringLiteral("currentPassword")).toString() != password)
        return FakeResponse::error(401, wrongPasswordMessage, QStringLiteral("INVALID_CREDENTIALS"));
    // The next change must send this new text as currentPassword; the former one then gets the
    // 401.
    password = body.value(QStringLiteral("newPassword")).toString();
    return FakeResponse::noContent();
}

FakeResponse FakeAccountService::verify(const RecordedRequest& request)
{
    if (!m_enrolling)
        return FakeResponse::error(409, QStringLiteral("Aucun enrôlement en cours."), QStringLiteral("NO_ENROLLMENT"));
    // A refused code leaves m_enrolling set, so the client can try again without enrolling anew.
    if (request.jsonObject().value(QStringLiteral("code")).toString() != acceptedCode)
        return FakeResponse::error(400, refusedCodeMessage, QStringLiteral("INVALID_MFA_CODE"));
    // Closes the enrollment: sending the same code a second time gets the 409 above.
    m_enrolling = false;
    mfaEnabled = true;
    return FakeResponse::noContent();
}

FakeResponse FakeAccountService::issueCodes()
{
    // The batch number is part of the code, so two batches share none: the first starts R1C0-4200,
    // R1C1-4217, the second R2C0-4200.
    ++m_batches;
    m_issued.clear();
    for (int i = 0; i < recoveryBatchSize; ++i)
        m_issued << QStringLiteral("R%1C%2-%3").arg(m_batches).arg(i).arg(4200 + 17 * i);
    // Issuing overwrites both recovery members, so a test that wants a low count must set it after
    // this call.
    recoveryRemaining = int(m_issued.size());
    recoveryLow = false;
    return FakeResponse::data(QJsonObject { { QStringLiteral("codes"), QJsonArray::fromStringList(m_issued) } });
}

FakeResponse FakeAccountService::revokeOne(const RecordedRequest& request)
{
    const QString id = request.params.value(QStringLiteral("id"));
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        if (sessions.at(i).toObject().value(QStringLiteral("id")).toString() == id) {
            // Removing shifts the later indexes, which does no harm as the loop ends here. The
            // current session is not spared, and a second DELETE of the same id gets the 404.
            sessions.removeAt(i);
            return FakeResponse::noContent();
        }
    }
    return FakeResponse::error(404, QStringLiteral("Session introuvable."), QStringLiteral("NOT_FOUND"));
}

FakeResponse FakeAccountService::revokeOthers()
{
    QJsonArray kept;
    int revoked = 0;
    for (const QJsonValue& session : std::as_const(sessions)) {
        // A session without a true "current" counts as another one and goes. With one current and
        // two others, one is kept and "revoked" is 2.
        if (session.toObject().value(QStringLiteral("current")).toBool())
            kept.append(session);
        else
            ++revoked;
    }
    sessions = kept;
    return FakeResponse::data(QJsonObject { { QStringLiteral("revoked"), revoked } });
}

} // namespace korvane::test
