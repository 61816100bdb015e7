/*
 * Drives AuthCubit through its session states against a repository scripted by the test. The fake
 * returns a set user or throws a set error, and a gate can hold its answer so that the states in
 * between can be observed. The gated cases start a call, act on the cubit or check it while the
 * call waits, open the gate, then run the task to its end. States compare by content, so a state
 * and the user in it can be checked at once.
 */
#include "auth_session/auth_cubit.h"
#include "core/common/json_reader.h"
#include "services/auth/auth_repository.h"
#include "support/gate.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

using namespace korvane;

namespace {

// A repository whose answers the test sets; `gate`, when set, holds every call until
// it opens.
class ScriptedAuthRepository : public AuthRepository {
public:
    std::optional<AuthUser> user;
    // Wins over user when both are set, so a test can make a later call fail without clearing the
    // user first.
    std::exception_ptr error;
    // Not owned: the gate is a local of the test and must outlive the calls waiting on it.
    test::Gate* gate = nullptr;
    int logouts = 0;
    std::optional<QString> lastMfaCode;

    QCoro::Task<AuthUser> login(QString, QString, std::optional<QString> mfaCode) override
    {
        // Recorded before the wait, so the code is known even while the call is held.
        lastMfaCode = mfaCode;
        co_await hold();
        if (error)
            std::rethrow_exception(error);
        // Needs user to be set whenever error is not: an empty optional must not be dereferenced.
        // restoreSession has no such condition, since no user is a valid answer there.
        co_return *user;
    }
    QCoro::Task<std::optional<AuthUser>> restoreSession() override
    {
        co_await hold();
        if (error)
            std::rethrow_exception(error);
        co_return user;
    }
    QCoro::Task<QString> refreshAccessToken() override { co_return QString(); }
    QCoro::Task<void> logout() override
    {
        ++logouts;
        co_await hold();
        if (error)
            std::rethrow_exception(error);
    }

private:
    QCoro::Task<void> hold()
    {
        // The wait notices an emission that comes after it has begun, so tests start the call
        // first and open the gate afterwards. Without a gate the call finishes at once.
        if (gate)
            co_await qCoro(gate, &test::Gate::opened);
    }
};

// Returns equal users on each call, which lets tests compare whole states instead of single
// fields.
AuthUser someUser()
{
    AuthUser user;
    user.sub = QStringLiteral("u1");
    user.name = QStringLiteral("Jeanne");
    return user;
}

} // namespace

class AuthCubitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bootstrapOutcomes()
    {
        ScriptedAuthRepository repository;
        AuthCubit cubit(repository);
        QVERIFY(cubit.is<AuthInitial>());

        repository.user = someUser();
        test::runTask(cubit.bootstrap());
        QCOMPARE(cubit.state(), AuthState(Authenticated{someUser()}));

        // The same cubit is bootstrapped again: a restore that finds no user must replace the
        // earlier Authenticated state.
        repository.user.reset();
        test::runTask(cubit.bootstrap());
        QVERIFY(cubit.is<Unauthenticated>());

        // A Failure keeps its kind and code inside AuthError, so the interface can tell a policy
        // refusal from other errors.
        repository.error = std::make_exception_ptr(ForbiddenFailure(QStringLiteral("refus"), QStringLiteral("access_policy_denied")));
        test::runTask(cubit.bootstrap());
        QVERIFY(cubit.is<AuthError>());
        QCOMPARE(cubit.as<AuthError>()->failure.kind(), FailureKind::Forbidden);
        QCOMPARE(cubit.as<AuthError>()->failure.code(), std::optional<QString>("access_policy_denied"));

        // An exception of this type is reported as Unknown, with its text kept somewhere inside
        // the message; contains leaves the wording around it free.
        repository.error = std::make_exception_ptr(json::JsonFormatError(QStringLiteral("claim email is not a text")));
        test::runTask(cubit.bootstrap());
        QCOMPARE(cubit.as<AuthError>()->failure.kind(), FailureKind::Unknown);
        QVERIFY(cubit.as<AuthError>()->failure.message().contains(QStringLiteral("claim email is not a text")));
    }

    void loginPassesThroughAuthenticating()
    {
        ScriptedAuthRepository repository;
        test::Gate gate;
        repository.gate = &gate;
        repository.user = someUser();
        AuthCubit cubit(repository);
        // A QCoro task starts running when it is created, so the cubit has already changed state
        // when login returns and the check below needs no event loop.
        auto task = cubit.login(QStringLiteral("a@b.fr"), QStringLiteral("secret-pw"), QStringLiteral("123456"));
        QVERIFY(cubit.is<Authenticating>());
        gate.openLater();
        test::runTask(std::move(task));
        QCOMPARE(cubit.state(), AuthState(Authenticated{someUser()}));
        QCOMPARE(repository.lastMfaCode, std::optional<QString>("123456"));
    }

    void loginFailureGivesAuthError()
    {
        ScriptedAuthRepository repository;
        repository.error = std::make_exception_ptr(AuthFailure(QStringLiteral("mfa"), QStringLiteral("mfa_required")));
        AuthCubit cubit(repository);
        test::runTask(cubit.login(QStringLiteral("a@b.fr"), QStringLiteral("secret-pw")));
        QCOMPARE(cubit.state(), AuthState(AuthError{AuthFailure(QStringLiteral("mfa"), QStringLiteral("mfa_required"))}));
    }

    void logoutAlwaysEndsUnauthenticated()
    {
        ScriptedAuthRepository repository;
        repository.user = someUser();
        AuthCubit cubit(repository);
        test::runTask(cubit.bootstrap());
        // Logging out locally must not depend on the service: the repository is asked once, fails,
        // and the cubit still ends the session.
        repository.error = std::make_exception_ptr(NetworkFailure(QStringLiteral("down")));
        test::runTask(cubit.logout());
        QVERIFY(cubit.is<Unauthenticated>());
        QCOMPARE(repository.logouts, 1);
    }

    void sessionExpiredOnlyEndsAnAuthenticatedSession()
    {
        ScriptedAuthRepository repository;
        test::Gate gate;
        repository.gate = &gate;
        repository.user = someUser();
        AuthCubit cubit(repository);
        QSignalSpy changes(&cubit, &StateHolderBase::stateChanged);

        auto restore = cubit.bootstrap();
        QVERIFY(cubit.is<AuthChecking>());
        // During a restore there is no session to end yet, so this call must leave the state alone
        // and let the restore finish.
        cubit.sessionExpired();
        QVERIFY(cubit.is<AuthChecking>());
        gate.openLater();
        test::runTask(std::move(restore));
        QVERIFY(cubit.is<Authenticated>());

        cubit.sessionExpired();
        QVERIFY(cubit.is<Unauthenticated>());
        cubit.sessionExpired();
        // The two sessionExpired calls made outside an authenticated session added nothing to the
        // count.
        QCOMPARE(changes.count(), 3); // checking, authenticated, unauthenticated
        QCOMPARE(repository.logouts, 0);
    }

    void closedHolderPublishesNothing()
    {
        ScriptedAuthRepository repository;
        test::Gate gate;
        repository.gate = &gate;
        repository.user = someUser();
        AuthCubit cubit(repository);
        auto restore = cubit.bootstrap();
        // Closing while the restore is held means its result arrives at a closed cubit; the state
        // must stay where it was, at AuthChecking.
        cubit.close();
        gate.openLater();
        test::runTask(std::move(restore));
        QVERIFY(cubit.is<AuthChecking>());
    }

    void widgetsFindTheProvidedHolder()
    {
        ScriptedAuthRepository repository;
        AuthCubit cubit(repository);
        QWidget root;
        QWidget child(&root);
        // A widget without a provider above it gets null, not an error. Once the root has one, the
        // lookup from the child finds it through the parent.
        QCOMPARE(AuthCubit::of(&child), nullptr);
        AuthCubit::provide(&root, &cubit);
        QCOMPARE(AuthCubit::of(&child), &cubit);
    }
};

KORVANE_TEST(AuthCubitTest)

#include "auth_cubit_test.moc"
