/*
 * Drives the four state holders of account security against the loopback service and checks what
 * state they publish, what they return and which requests they send. A test starts an
 * AccountFixture, builds the holder on its repository, runs a task to its end with runTask and
 * reads state(). The fake account service answers by default; a test that needs another answer
 * registers it after start(). Where the state in the middle of a call matters, the answer is
 * delayed or held back while runToEnd lets the task go on. The ordering of sessions and the
 * wording of relative times are checked here as well.
 */
#include "account_fixture.h"
#include "features/security/application/mfa_cubit.h"
#include "features/security/application/password_change_cubit.h"
#include "features/security/application/profile_cubit.h"
#include "features/security/application/relative_instant_fr.h"
#include "features/security/application/session_order.h"
#include "features/security/application/sessions_cubit.h"
#include "shared_models/failure.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <memory>

using namespace korvane;
using korvane::test::AccountFixture;
using korvane::test::AllLogs;
using korvane::test::FakeAccountService;
using korvane::test::FakeResponse;
using korvane::test::runTask;
using korvane::test::runToEnd;
using korvane::test::waitUntil;

namespace {

// Meets the whole password policy, so a row that uses it can fail only on the current password,
// the confirmation or sameness.
const QString kNewPassword = QStringLiteral("Nouveau#Secret2");

} // namespace

class PasswordChangeCubitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Input errors never reach the service; the three field messages come together.
    void inputIsCheckedBeforeSending_data()
    {
        // Each row gives the three inputs and then the message expected for each; an empty text
        // stands for no message.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("currentError");
        QTest::addColumn<QString>("newError");
        QTest::addColumn<QString>("confirmError");
        const QString currentRequired = QStringLiteral("Le mot de passe actuel est obligatoire.");
        const QString mismatch = QStringLiteral("Les deux saisies ne correspondent pas.");
        // Two empty entries are equal, so the confirmation gets no message of its own.
        QTest::newRow("all empty") << QString() << QString() << QString() << currentRequired
                                   << QStringLiteral("Le nouveau mot de passe est obligatoire.") << QString();
        QTest::newRow("same as current") << kNewPassword << kNewPassword << kNewPassword << QString()
                                         << QStringLiteral("Le nouveau mot de passe doit être différent de l'actuel.")
                                         << QString();
        QTest::newRow("same, current empty")
            << QString() << kNewPassword << kNewPassword << currentRequired << QString() << QString();
        // The new password equals the current one here too, but the mismatch is the only message.
        QTest::newRow("mismatch beats sameness")
            << kNewPassword << kNewPassword << QStringLiteral("autre") << QString() << QString() << mismatch;
        // A policy error and a mismatch do not hide each other: both fields get their message in
        // one go.
        QTest::newRow("weak and mismatching")
            << QStringLiteral("x") << QStringLiteral("abc") << QString() << QString()
            << QStringLiteral("Le mot de passe doit contenir au moins 8 caractères.") << mismatch;
        QTest::newRow("not trimmed") << QStringLiteral("x") << kNewPassword << kNewPassword + QLatin1Char(' ')
                                     << QString() << QString() << mismatch;
    }

    void inputIsCheckedBeforeSending()
    {
        QFETCH(QString, current);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, currentError);
        QFETCH(QString, newError);
        QFETCH(QString, confirmError);
        AccountFixture f;
        QVERIFY(f.start());
        PasswordChangeCubit cubit(*f.repository);
        QVERIFY(!runTask(cubit.submit(current, newPassword, confirmation)));
        const PasswordChangeState& state = cubit.state();
        QCOMPARE(state.currentError.value_or(QString()), currentError);
        QCOMPARE(state.newError.value_or(QString()), newError);
        QCOMPARE(state.confirmError.value_or(QString()), confirmError);
        QVERIFY(!state.generalError && !state.submitting && !state.success);
        QCOMPARE(f.requestsTo("POST", QStringLiteral("/api/v1/users/me/password")), 0);
    }

    void acceptedChange()
    {
        AccountFixture f;
        QVERIFY(f.start());
        PasswordChangeCubit cubit(*f.repository);
        QVERIFY(runTask(cubit.submit(f.account->password, kNewPassword, kNewPassword)));
        QCOMPARE(cubit.state(), (PasswordChangeState { .success = true }));
        // The confirmation is compared on this side only and is not part of the body.
        QCOMPARE(f.service.lastRequest().jsonObject(),
            (QJsonObject { { "currentPassword", "Ancien#Secret1" }, { "newPassword", kNewPassword } }));
        QCOMPARE(f.account->password, kNewPassword);
        // Despite its name, clearErrors() also takes back the success flag and returns the state
        // to its initial value.
        cubit.clearErrors();
        QCOMPARE(cubit.state(), PasswordChangeState {});
    }

    // A wrong current password is answered with a 401 that concerns the password, not the
    // session: no token renewal, no second sending of the passwords, no end of the session,
    // and never a password in a log line.
    void wrongCurrentPasswordIsAFieldErrorWithoutRenewal()
    {
        AccountFixture f;
        QVERIFY(f.start());
        PasswordChangeCubit cubit(*f.repository);
        // Records from here to the end of the test, so the messages of the submit are covered
        // while those of start() are not.
        AllLogs logs;
        QVERIFY(!runTask(cubit.submit(QStringLiteral("Mauvais#Secret9"), kNewPassword, kNewPassword)));

        QCOMPARE(cubit.state(), (PasswordChangeState { .currentError = f.account->wrongPasswordMessage }));
        const auto sent = f.service.requestsTo("POST", QStringLiteral("/api/v1/users/me/password"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().header("authorization"), QByteArray("Bearer session-token"));
        QCOMPARE(f.refreshCalls, 0);
        QCOMPARE(f.sessionEnds, 0);
        QVERIFY2(
            !logs.mention({ QStringLiteral("Mauvais#Secret9"), kNewPassword }), qPrintable(logs.lines().join('\n')));

        // Other calls still take the renewal road, so the opt-out is the password's own.
        f.service.onSequence("GET", QStringLiteral("/api/v1/sessions"),
            { FakeResponse::error(401, QStringLiteral("expiré")), FakeResponse::data(QJsonArray {}) });
        // First a 401, then data: the call renews the token once, which brings the counter from 0
        // to 1.
        runTask(f.repository->listSessions());
        QCOMPARE(f.refreshCalls, 1);
    }

    void refusalsGoUnderTheirField_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<PasswordChangeState>("expected");
        const QString policy
            = QStringLiteral("Au moins 8 caractères, dont une majuscule, un chiffre et un caractère spécial.");
        // 401 goes under the current password, 400 and 422 under the new one, and the 500 and 403
        // rows under the general error. A blank message is replaced by a text that fits the place.
        QTest::newRow("401 without message")
            << FakeResponse::error(401, QStringLiteral("  "))
            << PasswordChangeState { .currentError = QStringLiteral("Mot de passe actuel incorrect.") };
        QTest::newRow("422 with a long message")
            << FakeResponse::error(422, QString(301, QLatin1Char('m'))) << PasswordChangeState { .newError = policy };
        // 300 characters are still shown and 301 are not, so the limit is inclusive.
        QTest::newRow("400 with 300 characters") << FakeResponse::error(400, QString(300, QLatin1Char('m')))
                                                 << PasswordChangeState { .newError = QString(300, QLatin1Char('m')) };
        QTest::newRow("500 with a short message")
            << FakeResponse::error(500, QStringLiteral(" Service indisponible "))
            << PasswordChangeState { .generalError = QStringLiteral("Service indisponible") };
        QTest::newRow("403 with a blank message")
            << FakeResponse::error(403, QStringLiteral("   "))
            << PasswordChangeState { .generalError
                   = QStringLiteral("Impossible de changer le mot de passe pour le moment.") };
    }

    void refusalsGoUnderTheirField()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(PasswordChangeState, expected);
        AccountFixture f;
        QVERIFY(f.start());
        f.service.on("POST", QStringLiteral("/api/v1/users/me/password"), answer);
        PasswordChangeCubit cubit(*f.repository);
        QVERIFY(!runTask(cubit.submit(QStringLiteral("Ancien#Secret1"), kNewPassword, kNewPassword)));
        QCOMPARE(cubit.state(), expected);
        cubit.clearErrors();
        QCOMPARE(cubit.state(), PasswordChangeState {});
    }

    void aSecondSubmitWhileSendingIsRefused()
    {
        AccountFixture f;
        QVERIFY(f.start());
        // The delay keeps the first request open long enough for the second submit to meet a
        // holder that is still sending.
        f.service.on("POST", QStringLiteral("/api/v1/users/me/password"), FakeResponse::noContent().withDelay(50));
        PasswordChangeCubit cubit(*f.repository);
        bool firstDone = false;
        // A QCoro task starts running when it is called, so the holder is already submitting on
        // the next line, before the event loop has turned. The flag is declared first because the
        // task writes to it at its end.
        auto first = runToEnd(cubit.submit(QStringLiteral("Ancien#Secret1"), kNewPassword, kNewPassword), &firstDone);
        QVERIFY(cubit.state().submitting);
        QVERIFY(!runTask(cubit.submit(QStringLiteral("Ancien#Secret1"), kNewPassword, kNewPassword)));
        QVERIFY(waitUntil([&] { return firstDone; }));
        QCOMPARE(f.requestsTo("POST", QStringLiteral("/api/v1/users/me/password")), 1);
        QVERIFY(cubit.state().success);
    }
};

class MfaCubitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadReadsTheStatusAndTheRemainingCodes()
    {
        AccountFixture f;
        QVERIFY(f.start());
        MfaCubit cubit(*f.repository);
        runTask(cubit.load());
        // With the second factor off, the state is the default one and the recovery count is not
        // asked for.
        QCOMPARE(cubit.state(), MfaState(MfaReady {}));
        QCOMPARE(f.requestsTo("GET", QStringLiteral("/api/v1/auth/mfa/recovery-codes")), 0);

        f.account->mfaEnabled = true;
        f.account->recoveryRemaining = 2;
        f.account->recoveryLow = true;
        runTask(cubit.load());
        QCOMPARE(cubit.state(), MfaState(MfaReady { .enabled = true, .recoveryRemaining = 2, .recoveryLow = true }));

        // A failing count leaves the count unknown; a failing status is the error state.
        f.service.on("GET", QStringLiteral("/api/v1/auth/mfa/recovery-codes"), FakeResponse::error(500, "x"));
        runTask(cubit.load());
        // The fake still holds 2 codes and the low mark from above; neither may linger in the
        // state once the count cannot be read.
        QCOMPARE(cubit.state(), MfaState(MfaReady { .enabled = true }));
        f.service.on("GET", QStringLiteral("/api/v1/auth/mfa/status"), FakeResponse::error(503, "x"));
        runTask(cubit.load());
        QVERIFY(cubit.is<MfaError>());
        QCOMPARE(cubit.as<MfaError>()->failure.kind(), FailureKind::Server);
    }

    // Enrol, mistype the code, confirm, receive the codes once, put them away.
    void enrolmentFlow()
    {
        AccountFixture f;
        QVERIFY(f.start());
        MfaCubit cubit(*f.repository);
        runTask(cubit.load());
        AllLogs logs;

        // Mind the return values: beginEnrollment() gives something only on failure, so the
        // negation means success, while confirm() gives true on success and the negation means
        // refusal.
        QVERIFY(!runTask(cubit.beginEnrollment()));
        QCOMPARE(cubit.as<MfaReady>()->enrollment,
            std::optional<MfaEnrollment>(MfaEnrollment { f.account->enrollmentSecret, f.account->otpauthUri() }));
        QVERIFY(!cubit.as<MfaReady>()->busy);

        QVERIFY(!runTask(cubit.confirm(QStringLiteral("   "))));
        QCOMPARE(
            cubit.as<MfaReady>()->codeError, std::optional<QString>(QStringLiteral("Saisissez le code à 6 chiffres.")));
        QCOMPARE(f.requestsTo("POST", QStringLiteral("/api/v1/auth/mfa/verify")), 0);

        // The service refuses this one. The enrolment stays in the state, so the user can type
        // another code for the same secret.
        QVERIFY(!runTask(cubit.confirm(QStringLiteral("000000"))));
        QCOMPARE(cubit.as<MfaReady>()->codeError, std::optional<QString>(f.account->refusedCodeMessage));
        QVERIFY(cubit.as<MfaReady>()->enrollment);

        QVERIFY(runTask(cubit.confirm(QStringLiteral(" 123456 "))));
        QCOMPARE(f.service.requestsTo("POST", QStringLiteral("/api/v1/auth/mfa/verify")).last().jsonObject(),
            (QJsonObject { { "code", "123456" } }));
        // The enrolment is not named here and must therefore be gone: the secret is not kept once
        // it is confirmed. The count of 8 goes with the codes just issued.
        MfaReady expected { .enabled = true, .recoveryCodes = f.account->issuedCodes(), .recoveryRemaining = 8 };
        QCOMPARE(cubit.state(), MfaState(expected));

        // Putting the codes away removes them from the state but leaves the second factor on and
        // the count at 8.
        cubit.acknowledgeRecoveryCodes();
        expected.recoveryCodes.reset();
        QCOMPARE(cubit.state(), MfaState(expected));
        QVERIFY2(!logs.mention(QStringList(f.account->issuedCodes()) << f.account->enrollmentSecret),
            qPrintable(logs.lines().join('\n')));
    }

    void refusedCodeMessages_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("codeError");
        // Replaces a message that is blank or too long to show; the 201-character row lies above
        // the limit for a code message, which is lower than the 300 allowed for a password.
        const QString clock = QStringLiteral("Code incorrect. Vérifiez l'heure de votre appareil et réessayez.");
        QTest::newRow("201 characters") << FakeResponse::error(400, QString(201, QLatin1Char('c'))) << clock;
        QTest::newRow("blank") << FakeResponse::error(400, QStringLiteral("  ")) << clock;
        // The second-factor paths are under /api/v1/auth/: a 401 is no session matter either.
        QTest::newRow("401 short") << FakeResponse::error(401, QStringLiteral("Code expiré."))
                                   << QStringLiteral("Code expiré.");
    }

    void refusedCodeMessages()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, codeError);
        AccountFixture f;
        QVERIFY(f.start());
        MfaCubit cubit(*f.repository);
        runTask(cubit.load());
        runTask(cubit.beginEnrollment());
        f.service.on("POST", QStringLiteral("/api/v1/auth/mfa/verify"), answer);
        QVERIFY(!runTask(cubit.confirm(QStringLiteral("123456"))));
        QCOMPARE(cubit.as<MfaReady>()->codeError, std::optional<QString>(codeError));
        QVERIFY(!cubit.as<MfaReady>()->busy);
        QCOMPARE(f.refreshCalls, 0);
        QCOMPARE(f.sessionEnds, 0);
    }

    // Enabled even when the codes could not be issued: the user can regenerate them.
    void confirmedWithoutCodes()
    {
        AccountFixture f;
        QVERIFY(f.start());
        MfaCubit cubit(*f.repository);
        runTask(cubit.load());
        runTask(cubit.beginEnrollment());
        // Confirming asks for the codes in a second request. That one fails here, but the first
        // has already turned the second factor on, so confirm() still returns true; codes and
        // count stay unset.
        f.service.on("POST", QStringLiteral("/api/v1/auth/mfa/recovery-codes"), FakeResponse::error(500, "x"));
        QVERIFY(runTask(cubit.confirm(QStringLiteral("123456"))));
        QCOMPARE(cubit.state(), MfaState(MfaReady { .enabled = true }));
    }

    void cancelSendsNothingAndBeginningAgainAsksAnew()
    {
        AccountFixture f;
        QVERIFY(f.start());
        MfaCubit cubit(*f.repository);
        runTask(cubit.load());
        runTask(cubit.beginEnrollment());
        // Leaves an error message in the state, so the comparison after cancelling shows that this
        // is cleared along with the enrolment.
        runTask(cubit.confirm(QString()));
        const int before = int(f.service.requests().size());
        cubit.cancelEnrollment();
        QCOMPARE(cubit.state(), MfaState(MfaReady {}));
        QCOMPARE(int(f.service.requests().size()), before);
        runTask(cubit.beginEnrollment());
        QCOMPARE(f.requestsTo("POST", QStringLiteral("/api/v1/auth/mfa/enroll")), 2);
    }

    void regenerateAndDisable()
    {
        AccountFixture f;
        QVERIFY(f.start());
        f.account->mfaEnabled = true;
        f.account->recoveryRemaining = 5;
        MfaCubit cubit(*f.repository);
        runTask(cubit.load());

        // The default answer of the fake issues a new batch, and the count of 5 loaded above gives
        // way to the 8 codes of that batch.
        QVERIFY(!runTask(cubit.regenerateRecoveryCodes()));
        QCOMPARE(cubit.as<MfaReady>()->recoveryCodes, std::optional<QStringList>(f.account->issuedCodes()));
        cubit.acknowledgeRecoveryCodes();

        // An empty batch changes nothing.
        f.service.on("POST", QStringLiteral("/api/v1/auth/mfa/recovery-codes"),
            FakeResponse::data(QJsonObject { { "codes", QJsonArray {} } }));
        // The empty and the refused answer are both measured against this snapshot: neither may
        // change the count or set codes. The empty batch is not reported as a failure, the refusal
        // is.
        const MfaState before = cubit.state();
        QVERIFY(!runTask(cubit.regenerateRecoveryCodes()));
        QCOMPARE(cubit.state(), before);

        f.service.on("POST", QStringLiteral("/api/v1/auth/mfa/recovery-codes"), FakeResponse::error(429, "x"));
        const std::optional<Failure> refused = runTask(cubit.regenerateRecoveryCodes());
        QVERIFY(refused);
        QCOMPARE(refused->kind(), FailureKind::RateLimit);
        QCOMPARE(cubit.state(), before);

        QVERIFY(!runTask(cubit.disable()));
        // Disabling turns the enabled mark off but leaves the last known count of 8 in the state,
        // so a count alone does not mean that the second factor is on.
        QCOMPARE(cubit.state(), MfaState(MfaReady { .enabled = false, .recoveryRemaining = 8 }));
        QVERIFY(!f.account->mfaEnabled);
        // Regenerating needs the second factor on.
        const int requests = int(f.service.requests().size());
        // No failure is returned either; the unchanged request total is what shows that nothing
        // was sent.
        QVERIFY(!runTask(cubit.regenerateRecoveryCodes()));
        QCOMPARE(int(f.service.requests().size()), requests);
    }

    void aClosedHolderPublishesNothing()
    {
        AccountFixture f;
        QVERIFY(f.start());
        MfaCubit cubit(*f.repository);
        runTask(cubit.load());
        // Holding the answer back leaves the request open until releaseHeld(), so the moment of
        // closing is fixed and does not depend on timing.
        f.service.on("POST", QStringLiteral("/api/v1/auth/mfa/enroll"),
            FakeResponse::data(QJsonObject { { "secret", "S" } }).holdAfter(0));
        bool done = false;
        auto running = runToEnd(cubit.beginEnrollment(), &done);
        // The request has to have reached the service before the holder is closed, otherwise the
        // close would come too early to test a late answer.
        QVERIFY(waitUntil([&] { return f.service.heldCount() == 1; }));
        const MfaState busy = cubit.state();
        cubit.close();
        f.service.releaseHeld();
        QVERIFY(waitUntil([&] { return done; }));
        QCOMPARE(cubit.state(), busy);
    }
};

class SessionsCubitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void order_data()
    {
        QTest::addColumn<QJsonArray>("listed");
        QTest::addColumn<QStringList>("order");
        using S = FakeAccountService;
        // The session marked current leads although it has no time at all. Next comes the one
        // opened at 11:00, which has no last activity, so its opening time is used; it beats the
        // one last seen at 10:00.
        QTest::newRow("current first, then latest activity")
            << QJsonArray { S::sessionJson("seen10", "A", {}, "2025-03-14T10:00:00Z"),
                   QJsonObject { { "id", "opened11" }, { "issued_at", "2025-03-14T11:00:00Z" } },
                   S::sessionJson("mine", "B", {}, {}, true) }
            << QStringList { "mine", "opened11", "seen10" };
        // a and z share one time and are ordered by id, then come b and c, which have no time,
        // ordered by id as well.
        QTest::newRow("sessions without time last, ties by id") << QJsonArray { S::sessionJson("c", "", {}, {}),
            S::sessionJson("b", "", {}, {}), S::sessionJson("z", "", {}, "2025-03-01T00:00:00Z"),
            S::sessionJson("a", "", {}, "2025-03-01T00:00:00Z") }
                                                                << QStringList { "a", "z", "b", "c" };
    }

    void order()
    {
        QFETCH(QJsonArray, listed);
        QFETCH(QStringList, order);
        AccountFixture f;
        QVERIFY(f.start());
        f.account->sessions = listed;
        SessionsCubit cubit(*f.repository);
        runTask(cubit.load());
        QStringList shown;
        for (const ActiveSession& session : cubit.as<SessionsLoaded>()->sessions)
            shown << session.id;
        QCOMPARE(shown, order);
        // The order never depends on how the service listed them.
        QList<ActiveSession> reversed = cubit.as<SessionsLoaded>()->sessions;
        // Sorting the reverse of the shown list must give the shown list back; with ties left
        // undecided, the result could depend on the order of the input.
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(sortedSessions(reversed), cubit.as<SessionsLoaded>()->sessions);
    }

    void revokeOneAndAllOthers()
    {
        AccountFixture f;
        QVERIFY(f.start());
        f.account->sessions = QJsonArray { FakeAccountService::sessionJson("s1", "Poste", {}, {}, true),
            FakeAccountService::sessionJson("s2", "Portable", {}, {}),
            FakeAccountService::sessionJson("s3", "Tablette", {}, {}),
            FakeAccountService::sessionJson("s4", "Vieux PC", {}, {}) };
        SessionsCubit cubit(*f.repository);
        runTask(cubit.load());

        QList<std::optional<QString>> revoking;
        // Keeps the marker from each published state, because the state read after the task has it
        // cleared already.
        connect(&cubit, &StateHolderBase::stateChanged, this, [&] {
            if (const auto* loaded = cubit.as<SessionsLoaded>())
                revoking << loaded->revokingId;
        });
        QVERIFY(!runTask(cubit.revoke(QStringLiteral("s2"))));
        // The first state published carries the id, so the row can be shown as being revoked while
        // the request runs.
        QCOMPARE(revoking.first(), std::optional<QString>(QStringLiteral("s2")));
        QCOMPARE(cubit.as<SessionsLoaded>()->sessions.size(), 3);
        QVERIFY(!cubit.as<SessionsLoaded>()->revokingId);

        revoking.clear();
        const SessionsCubit::RevokeOthersResult all = runTask(cubit.revokeOthers());
        QVERIFY(!all.failure);
        // s2 went above and s1 is the current session, so s3 and s4 are the two revoked; asking
        // again finds none.
        QCOMPARE(all.revoked, 2);
        QCOMPARE(revoking.first(), std::optional<QString>(SessionsLoaded::revokingAll));
        QCOMPARE(cubit.as<SessionsLoaded>()->sessions.size(), 1);
        QCOMPARE(runTask(cubit.revokeOthers()).revoked, 0);
    }

    void failedRevocationKeepsTheList()
    {
        AccountFixture f;
        QVERIFY(f.start());
        f.account->sessions = QJsonArray { FakeAccountService::sessionJson("s1", "A", {}, {}),
            FakeAccountService::sessionJson("s2", "B", {}, {}) };
        SessionsCubit cubit(*f.repository);
        runTask(cubit.load());
        const SessionsState before = cubit.state();
        // No session has this id, so the service answers that it is not found. Equality with the
        // earlier state also shows that the revoking marker was taken off.
        const std::optional<Failure> missing = runTask(cubit.revoke(QStringLiteral("ghost")));
        QVERIFY(missing);
        QCOMPARE(missing->kind(), FailureKind::NotFound);
        QCOMPARE(cubit.state(), before);

        f.service.on(
            "DELETE", QStringLiteral("/api/v1/sessions"), FakeResponse::data(QJsonObject { { "revoked", "deux" } }));
        // The count "deux" cannot be read as a number. The format error does not escape as an
        // exception but comes back as a failure of unknown kind, with 0 revoked and the list as it
        // was.
        const SessionsCubit::RevokeOthersResult odd = runTask(cubit.revokeOthers());
        QVERIFY(odd.failure);
        QCOMPARE(odd.failure->kind(), FailureKind::Unknown);
        QCOMPARE(odd.revoked, 0);
        QCOMPARE(cubit.state(), before);
    }

    void relativeInstants_data()
    {
        QTest::addColumn<qint64>("offsetSeconds");
        QTest::addColumn<QString>("text");
        // Zero is worded as the future, "dans un instant", while 59 seconds ago is worded as the
        // past.
        QTest::newRow("now") << qint64(0) << QStringLiteral("dans un instant");
        QTest::newRow("59 s ago") << qint64(-59) << QStringLiteral("à l'instant");
        // Units are cut, not rounded: 90 seconds give 1 minute, 61 minutes give 1 hour, and one
        // minute short of a day is still 23 hours.
        QTest::newRow("90 s ahead") << qint64(90) << QStringLiteral("dans 1 min");
        QTest::newRow("59 min ago") << qint64(-59 * 60) << QStringLiteral("il y a 59 min");
        QTest::newRow("61 min ago") << qint64(-61 * 60) << QStringLiteral("il y a 1 h");
        QTest::newRow("23 h 59 ago") << qint64(-(23 * 3600 + 59 * 60)) << QStringLiteral("il y a 23 h");
        QTest::newRow("24 h ago") << qint64(-24 * 3600) << QStringLiteral("il y a 1 j");
        // 30 days are still given in days; at 31 a calendar date takes over.
        QTest::newRow("30 days ahead") << qint64(30 * 86400) << QStringLiteral("dans 30 j");
        QTest::newRow("31 days ago") << qint64(-31 * 86400) << QStringLiteral("le 11/02/2025");
    }

    void relativeInstants()
    {
        QFETCH(qint64, offsetSeconds);
        QFETCH(QString, text);
        const QDateTime now(QDate(2025, 3, 14), QTime(12, 0), Qt::LocalTime);
        QCOMPARE(formatRelativeInstantFr(now.addSecs(offsetSeconds), now), text);
    }

    // The service accepts a revocation after the page went: the list is not reloaded and
    // nothing is published, whether the holder was closed or deleted meanwhile.
    void aRevocationAnsweredAfterTheHolderWent_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("closed") << false;
        QTest::newRow("deleted") << true;
    }
    void aRevocationAnsweredAfterTheHolderWent()
    {
        QFETCH(bool, deleted);
        AccountFixture f;
        QVERIFY(f.start());
        f.account->sessions = QJsonArray { FakeAccountService::sessionJson("s1", "A", {}, {}) };
        // On the heap, so the deleted row can destroy it while its task is still waiting for the
        // answer.
        auto cubit = std::make_unique<SessionsCubit>(*f.repository);
        runTask(cubit->load());
        // A named text that outlives the task, which goes on after the holder is gone.
        const QString id = QStringLiteral("s1");
        f.service.on("DELETE", QStringLiteral("/api/v1/sessions/:id"),
            FakeResponse::json(200, QJsonObject {}).holdAfter(0));
        bool done = false;
        auto running = runToEnd(cubit->revoke(id), &done);
        QVERIFY(waitUntil([&f] { return f.service.heldCount() == 1; }));
        // Taken while the answer is held, and the counter is connected only after it, so the
        // revoking state already published is not counted.
        const SessionsState revoking = cubit->state();
        int published = 0;
        connect(cubit.get(), &StateHolderBase::stateChanged, this, [&published] { ++published; });
        if (deleted)
            cubit.reset();
        else
            cubit->close();

        f.service.releaseHeld();
        // The task must come to its end in both rows, even with the holder destroyed under it.
        QVERIFY(waitUntil([&done] { return done; }));
        QCOMPARE(f.requestsTo("GET", QStringLiteral("/api/v1/sessions")), 1);
        QCOMPARE(published, 0);
        if (!deleted)
            QCOMPARE(cubit->state(), revoking);
    }
};

class ProfileCubitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadAndSave()
    {
        AccountFixture f;
        QVERIFY(f.start());
        ProfileCubit cubit(*f.repository);
        runTask(cubit.load());
        QCOMPARE(cubit.as<ProfileLoaded>()->profile.timezone, std::optional<QString>(QStringLiteral("Europe/Paris")));

        QList<bool> saving;
        // Reads the loaded state without a check, which holds because connecting comes after
        // load() and a save keeps the profile loaded.
        connect(&cubit, &StateHolderBase::stateChanged, this, [&] { saving << cubit.as<ProfileLoaded>()->saving; });
        QVERIFY(!runTask(cubit.save(QStringLiteral("https://cdn.exemple.fr/j.png"), QStringLiteral("Bio"),
            QStringLiteral("en"), QString(), QStringLiteral("Europe/Paris"))));
        // Exactly two publications: one as sending starts, one with the outcome.
        QCOMPARE(saving, (QList<bool> { true, false }));
        QCOMPARE(cubit.as<ProfileLoaded>()->profile.locale, std::optional<QString>(QStringLiteral("en")));

        f.service.on(
            "PUT", QStringLiteral("/api/v1/profile/me"), FakeResponse::error(422, QStringLiteral("Fuseau inconnu")));
        // The service refuses the time zone with 422, which comes back as a validation failure;
        // the profile stays loaded with the saving mark off.
        const std::optional<Failure> refused
            = runTask(cubit.save(QString(), QString(), QString(), QString(), QStringLiteral("Mars")));
        QVERIFY(refused);
        QCOMPARE(refused->kind(), FailureKind::Validation);
        QVERIFY(!cubit.as<ProfileLoaded>()->saving);
    }

    // The avatar address is fetched by whoever shows the profile: HTTPS only.
    void aPlainHttpAvatarIsRefusedBeforeSending()
    {
        AccountFixture f;
        QVERIFY(f.start());
        ProfileCubit cubit(*f.repository);
        runTask(cubit.load());
        const ProfileState before = cubit.state();
        const std::optional<Failure> refused = runTask(
            cubit.save(QStringLiteral("http://tracker.exemple/p.gif"), QString(), QString(), QString(), QString()));
        QVERIFY(refused);
        // The kind is the same as for a 422 from the service, so the request count below is what
        // shows that the check is local.
        QCOMPARE(refused->kind(), FailureKind::Validation);
        QCOMPARE(f.requestsTo("PUT", QStringLiteral("/api/v1/profile/me")), 0);
        QCOMPARE(cubit.state(), before);
    }

    void loadFailures()
    {
        AccountFixture f;
        QVERIFY(f.start());
        ProfileCubit cubit(*f.repository);
        f.service.on("GET", QStringLiteral("/api/v1/profile/me"), FakeResponse::error(404, QStringLiteral("absent")));
        runTask(cubit.load());
        // A failed first load puts the failure into the state itself, where the kind tells a
        // missing profile from other errors.
        QCOMPARE(cubit.as<ProfileError>()->failure.kind(), FailureKind::NotFound);
    }
};

KORVANE_TEST(PasswordChangeCubitTest)
KORVANE_TEST(MfaCubitTest)
KORVANE_TEST(SessionsCubitTest)
KORVANE_TEST(ProfileCubitTest)

#include "account_security_holders_test.moc"
