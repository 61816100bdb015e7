/*
 * Runs appRedirect over a table of session states, paths and pending invitation tokens, and checks
 * both the redirect it returns and the token it leaves behind. Two helpers turn the table's plain
 * strings into the real types: sessionNamed builds the session state and orNone the optional
 * values. The rows show the precedence of the rules: public paths are settled first whatever the
 * session, then a signed-in session leaves the login and splash pages, an undecided one waits on
 * the splash, and the others end on the login page.
 */
#include "app/router/app_redirect.h"
#include "app/router/pending_invitation_token.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvane;

namespace {

// A name that matches no branch, "unauthenticated" included, gives Unauthenticated, so a misspelt
// session in a row would test the signed-out case.
AuthState sessionNamed(const QString& name)
{
    if (name == QLatin1String("initial"))
        return AuthInitial {};
    if (name == QLatin1String("checking"))
        return AuthChecking {};
    if (name == QLatin1String("authenticating"))
        return Authenticating {};
    // The user's details are arbitrary: no row expects anything drawn from them.
    if (name == QLatin1String("authenticated"))
        return Authenticated { AuthUser { QStringLiteral("u1"), QStringLiteral("Jeanne"), QStringLiteral("j@x.fr") } };
    if (name == QLatin1String("error"))
        return AuthError { UnknownFailure(QStringLiteral("panne")) };
    return Unauthenticated {};
}

// An optional holding an empty string does not equal std::nullopt, so the conversion is needed
// before comparing.
std::optional<QString> orNone(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

class AppRedirectTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void redirect_data()
    {
        // Empty texts stand for "no redirect" and "no pending token".
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("pendingBefore");
        QTest::addColumn<QString>("target");
        // Checked besides the target because appRedirect may also consume the token it is handed.
        QTest::addColumn<QString>("pendingAfter");

        // For the public rows the session has no say: signed out, checking and error all stay
        // where they are.
        QTest::newRow("public landing") << "unauthenticated"
                                        << "/p"
                                        << ""
                                        << ""
                                        << "";
        // A session still being checked would be sent to the splash from a private page, but a
        // public link opens without that wait.
        QTest::newRow("public link") << "checking"
                                     << "/p/abc"
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("public share root") << "error"
                                           << "/share"
                                           << ""
                                           << ""
                                           << "";
        QTest::newRow("public below share") << "unauthenticated"
                                            << "/share/a/b"
                                            << ""
                                            << ""
                                            << "";
        // An invitation link opens while signed out, so the visitor is not sent to log in first.
        QTest::newRow("invitation with token") << "unauthenticated"
                                               << "/invitations/abc"
                                               << ""
                                               << ""
                                               << "";
        // The bare path carries no token to show and counts as private, unlike the bare /p and
        // /share.
        QTest::newRow("invitations without token") << "unauthenticated"
                                                   << "/invitations"
                                                   << ""
                                                   << "/login"
                                                   << "";
        // Public paths match by whole segments: "/pinned" starts with "/p" but its first segment
        // is different, so it needs a session.
        QTest::newRow("a /p prefix is not public") << "unauthenticated"
                                                   << "/pinned"
                                                   << ""
                                                   << "/login"
                                                   << "";
        QTest::newRow("a /share prefix is not public") << "unauthenticated"
                                                       << "/shared-with-me"
                                                       << ""
                                                       << "/login"
                                                       << "";
        // Visiting a public page must not use up the token, even when signed in; it stays for a
        // later pass through login or splash.
        QTest::newRow("public keeps a pending token") << "authenticated"
                                                      << "/p/abc"
                                                      << "tok"
                                                      << ""
                                                      << "tok";

        QTest::newRow("signed in on login goes home") << "authenticated"
                                                      << "/login"
                                                      << ""
                                                      << "/"
                                                      << "";
        QTest::newRow("signed in on splash goes home") << "authenticated"
                                                       << "/splash"
                                                       << ""
                                                       << "/"
                                                       << "";
        // The token becomes the target and is cleared in the same call, so a later pass through
        // the login page goes home instead of opening the invitation again.
        QTest::newRow("pending token consumed") << "authenticated"
                                                << "/login"
                                                << "tok"
                                                << "/invitations/tok"
                                                << "";
        QTest::newRow("pending token from splash") << "authenticated"
                                                   << "/splash"
                                                   << "tok"
                                                   << "/invitations/tok"
                                                   << "";
        // The token is escaped as one path segment: "a/b?c" becomes "a%2Fb%3Fc". Left as it is,
        // the slash would start another segment and the question mark a query.
        QTest::newRow("pending token is one segment") << "authenticated"
                                                      << "/login"
                                                      << "a/b?c"
                                                      << "/invitations/a%2Fb%3Fc"
                                                      << "";
        // Only the login and splash rows consume the token; a user already on another page is not
        // pulled away from it.
        QTest::newRow("signed in elsewhere stays, token kept") << "authenticated"
                                                               << "/settings"
                                                               << "tok"
                                                               << ""
                                                               << "tok";
        // Home answers with no redirect rather than with itself, so the navigation settles.
        QTest::newRow("signed in at home") << "authenticated"
                                           << "/"
                                           << ""
                                           << ""
                                           << "";

        // Until the session is known, a private page is neither shown nor turned into a login
        // request.
        QTest::newRow("initial waits on splash") << "initial"
                                                 << "/settings"
                                                 << ""
                                                 << "/splash"
                                                 << "";
        // Already on the waiting page, so there is no redirect to the same place.
        QTest::newRow("checking stays on splash") << "checking"
                                                  << "/splash"
                                                  << ""
                                                  << ""
                                                  << "";
        // The token survives this detour, ready for the move that follows once the session is
        // known.
        QTest::newRow("checking moves login to splash") << "checking"
                                                        << "/login"
                                                        << "tok"
                                                        << "/splash"
                                                        << "tok";

        // The login page stays up while the sign-in runs; going to the splash would take it away
        // midway.
        QTest::newRow("authenticating keeps login") << "authenticating"
                                                    << "/login"
                                                    << ""
                                                    << ""
                                                    << "";
        // The splash serves the initial and checking states only, so a running sign-in leaves it
        // for the login page.
        QTest::newRow("authenticating leaves splash") << "authenticating"
                                                      << "/splash"
                                                      << ""
                                                      << "/login"
                                                      << "";
        // The target is the bare login path: the page that was asked for is not carried along.
        QTest::newRow("signed out on a private page") << "unauthenticated"
                                                      << "/settings"
                                                      << ""
                                                      << "/login"
                                                      << "";
        QTest::newRow("signed out at home") << "unauthenticated"
                                            << "/"
                                            << ""
                                            << "/login"
                                            << "";
        // The token waits here through the sign-in, after which the "pending token consumed" case
        // applies.
        QTest::newRow("signed out keeps login") << "unauthenticated"
                                                << "/login"
                                                << "tok"
                                                << ""
                                                << "tok";
        // A failed session is handled like a signed-out one and does not stay on the splash.
        QTest::newRow("error leaves splash") << "error"
                                             << "/splash"
                                             << ""
                                             << "/login"
                                             << "";
    }
    void redirect()
    {
        // QFETCH looks the column up by the variable's name, so these names must match those in
        // redirect_data.
        QFETCH(QString, session);
        QFETCH(QString, path);
        QFETCH(QString, pendingBefore);
        QFETCH(QString, target);
        QFETCH(QString, pendingAfter);

        PendingInvitationToken pending;
        // Setting an empty text leaves no pending token: the rows that start and end with an empty
        // text rely on value() being std::nullopt.
        pending.set(pendingBefore);
        // The redirect has to run before the token is read back, since the call may clear it.
        QCOMPARE(appRedirect(path, sessionNamed(session), pending), orNone(target));
        QCOMPARE(pending.value(), orNone(pendingAfter));
    }
};

KORVANE_TEST(AppRedirectTest)
#include "app_redirect_test.moc"
