#pragma once

#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The account security endpoints of the service, with state, on a FakeService: profile,
// password change, second factor with recovery codes, and active sessions. Tests change
// the public members or re-script a route on the service (newest routes win).
//
//   FakeService service;  QVERIFY(service.start());
//   FakeAccountService account(service);
//   account.sessions = QJsonArray { FakeAccountService::sessionJson("s1", ...) };
namespace korvane::test {

class FakeAccountService {
public:
    explicit FakeAccountService(FakeService& service);

    // Answered under "data" by GET and PUT /api/v1/profile/me; a PUT replaces the five
    // editable members with the texts it received.
    QJsonObject profile;
    // What POST /api/v1/users/me/password accepts as the current password; a wrong one
    // gets a 401 with this message.
    QString password = QStringLiteral("Ancien#Secret1");
    QString wrongPasswordMessage = QStringLiteral("Mot de passe actuel incorrect (service).");

    bool mfaEnabled = false;
    // Handed out by POST /api/v1/auth/mfa/enroll.
    QString enrollmentSecret = QStringLiteral("JBSWY3DPEHPK3PXPJBSWY3DP");
    // The one code POST /api/v1/auth/mfa/verify accepts; others get a 400 with this message.
    QString acceptedCode = QStringLiteral("123456");
    QString refusedCodeMessage = QStringLiteral("Code invalide.");
    int recoveryRemaining = 0;
    bool recoveryLow = false;
    // How many codes POST /api/v1/auth/mfa/recovery-codes issues.
    int recoveryBatchSize = 8;

    // Answered under "data" by GET /api/v1/sessions; DELETE removes from it.
    QJsonArray sessions;

    QString otpauthUri() const;
    // The codes of the last batch issued.
    QStringList issuedCodes() const { return m_issued; }

    static QJsonObject sessionJson(const QString& id, const QString& device, const QString& userAgent,
        const QString& lastSeenAt, bool current = false);

private:
    FakeResponse updateProfile(const RecordedRequest& request);
    FakeResponse changePassword(const RecordedRequest& request);
    FakeResponse verify(const RecordedRequest& request);
    FakeResponse issueCodes();
    FakeResponse revokeOne(const RecordedRequest& request);
    FakeResponse revokeOthers();

    bool m_enrolling = false;
    int m_batches = 0;
    QStringList m_issued;
};

} // namespace korvane::test
