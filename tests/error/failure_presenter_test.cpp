/*
 * Checks the texts a user sees for a failure: title, action label, detail and correlation id.
 * Titles and actions are tested by building a failure from a kind and a code, then presenting it
 * in French and in English. Details are tested with one failure type and one language, so that the
 * message is what varies. A last case follows a correlation id through to the presentation.
 * Expected texts are written out in full, so a change of wording in either language has to be made
 * here too.
 */
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"
#include "shared_models/failure.h"
#include "support/test_registry.h"

#include <QTest>

#include <memory>

using namespace korvane;

namespace {

// A failure of the named kind with the given message and code.
std::shared_ptr<Failure> makeFailure(const QString& kind, const QString& message, const QString& code = {})
{
    // An empty code becomes no code at all, so rows with "" test a failure without a code, not one
    // whose code is an empty string.
    const std::optional<QString> optCode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    if (kind == "network") return std::make_shared<NetworkFailure>(message);
    if (kind == "auth") return std::make_shared<AuthFailure>(message, optCode);
    if (kind == "forbidden") return std::make_shared<ForbiddenFailure>(message, optCode);
    if (kind == "notFound") return std::make_shared<NotFoundFailure>(message);
    if (kind == "conflict") return std::make_shared<ConflictFailure>(message, optCode);
    if (kind == "policyBlocked") return std::make_shared<PolicyBlockedFailure>(message, optCode);
    if (kind == "gone") return std::make_shared<GoneFailure>(message, optCode);
    if (kind == "payloadTooLarge") return std::make_shared<PayloadTooLargeFailure>(message, optCode);
    if (kind == "rateLimit") return std::make_shared<RateLimitFailure>(message);
    if (kind == "server") return std::make_shared<ServerFailure>(message, 500);
    if (kind == "validation") return std::make_shared<ValidationFailure>(message, optCode);
    // The "unknown" row relies on this fallback. A misspelt kind lands here too, and would still
    // pass if its row expects the generic texts.
    return std::make_shared<UnknownFailure>(message);
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class FailurePresenterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void titlesAndActions_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("action");

        const QString retryFr = "Réessayer", retryEn = "Retry";
        const QString genericFr = "Une erreur est survenue. Réessayez dans quelques instants.";
        const QString genericEn = "An error occurred. Please try again shortly.";
        // Shared by the conflict, policyBlocked and gone rows, which differ in type but must read
        // the same.
        const QString conflictFr = "Cette opération entre en conflit avec l'état actuel.";
        const QString conflictEn = "This operation conflicts with the current state.";
        const QString policyFr = "Accès refusé par la politique de votre organisation : réseau non autorisé. Votre session "
                                 "reste valide — réessayez depuis un réseau autorisé.";
        const QString policyEn = "Access denied by your organization's policy: network not allowed. Your session remains "
                                 "valid — retry from an allowed network.";
        const QString mfaFr = "Votre organisation exige l'authentification multifacteur. Activez un facteur depuis le "
                              "portail web Korvane, puis reconnectez-vous.";
        const QString mfaEn = "Your organization requires multi-factor authentication. Enroll a factor from the Korvane "
                              "web portal, then sign in again.";
        // One case in both languages. An empty actFr or actEn means that no action is offered.
        struct Row { const char* kind; const char* code; QString fr; QString en; QString actFr; QString actEn; };
        // For a forbidden failure the code picks the text: a denied network can be retried, a
        // missing factor cannot. Codes match by exact case, so ACCESS_POLICY_DENIED gets the same
        // general text as no code.
        const Row rows[] = {
            {"network", "", "Impossible de se connecter au serveur. Vérifiez votre connexion réseau.",
             "Unable to connect to the server. Check your network connection.", retryFr, retryEn},
            {"auth", "", "Votre session a expiré. Veuillez vous reconnecter.",
             "Your session has expired. Please sign in again.", "Se reconnecter", "Sign in again"},
            {"forbidden", "access_policy_denied", policyFr, policyEn, retryFr, retryEn},
            {"forbidden", "mfa_enrollment_required", mfaFr, mfaEn, "", ""},
            {"forbidden", "ACCESS_POLICY_DENIED", "Vous n'avez pas les droits nécessaires pour cette action.",
             "You do not have the required permissions for this action.", "", ""},
            {"forbidden", "", "Vous n'avez pas les droits nécessaires pour cette action.",
             "You do not have the required permissions for this action.", "", ""},
            {"notFound", "", "Élément introuvable.", "Item not found.", "", ""},
            {"conflict", "", conflictFr, conflictEn, "", ""},
            {"policyBlocked", "", conflictFr, conflictEn, "", ""},
            {"gone", "", conflictFr, conflictEn, "", ""},
            {"payloadTooLarge", "", "Le fichier dépasse la taille maximale autorisée.",
             "The file exceeds the maximum allowed size.", "", ""},
            {"rateLimit", "", "Trop de requêtes. Réessayez dans quelques instants.",
             "Too many requests. Please try again shortly.", retryFr, retryEn},
            {"server", "", genericFr, genericEn, retryFr, retryEn},
            {"validation", "", genericFr, genericEn, retryFr, retryEn},
            {"unknown", "", genericFr, genericEn, retryFr, retryEn},
        };
        for (const Row& row : rows) {
            // The code is part of the row name to keep the forbidden cases apart: "fr forbidden
            // access_policy_denied" beside plain "fr forbidden". A code starting with the
            // terminating NUL is empty and adds nothing.
            const QByteArray name = QByteArray(row.kind) + (row.code[0] ? QByteArray(" ") + row.code : QByteArray());
            QTest::newRow(("fr " + name).constData()) << "fr" << row.kind << row.code << row.fr << row.actFr;
            QTest::newRow(("en " + name).constData()) << "en" << row.kind << row.code << row.en << row.actEn;
        }
    }
    void titlesAndActions()
    {
        QFETCH(QString, locale);
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(QString, action);
        const FailurePresenter presenter(lookupAppL10n(locale));
        // The message is a fixed "x" that no expected title holds, so a title taken from the
        // message would fail.
        const ErrorPresentation presentation = presenter.present(*makeFailure(kind, QStringLiteral("x"), code));
        QCOMPARE(presentation.title, title);
        QCOMPARE(presentation.actionLabel.value_or(QString()), action);
        // value_or turns a missing label into an empty string, so the comparison above would also
        // accept a label that is present but empty. This one requires it to be absent.
        QCOMPARE(presentation.actionLabel.has_value(), !action.isEmpty());
    }

    void detail_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail"); // empty: no detail
        // The blanks around the sentence are trimmed from the detail.
        QTest::newRow("short service sentence") << "  Le nom est déjà pris.  " << "Le nom est déjà pris.";
        QTest::newRow("empty") << "   " << "";
        // Must stay identical to the French title of a validation failure, since detail() presents
        // that type in French. If the title is reworded and this row is not, the message no longer
        // repeats it.
        QTest::newRow("equal to the title") << "Une erreur est survenue. Réessayez dans quelques instants." << "";
        // The limit is inclusive: 160 characters are kept, 161 drop the whole detail instead of
        // cutting it.
        QTest::newRow("160 characters") << QString(160, 'a') << QString(160, 'a');
        QTest::newRow("161 characters") << QString(161, 'a') << "";
        // Length counts after trimming: 164 characters as received, 160 once the blanks are gone.
        QTest::newRow("padded to 160") << "  " + QString(160, 'a') + "  " << QString(160, 'a');
        QTest::newRow("Timeout in any case") << "Read TimeOut" << "";
        QTest::newRow("exception") << "NullPointerException at x" << "";
        QTest::newRow("stacktrace") << "see StackTrace" << "";
        QTest::newRow("sqlstate") << "SQLSTATE 23505" << "";
        QTest::newRow("http with blank") << "HTTP 500" << "";
        // Holding "http" is not enough to be dropped; compare "HTTP 500" above.
        QTest::newRow("https is fine") << "Voir https://aide" << "Voir https://aide";
        QTest::newRow("client error type") << "HttpClientError [bad]" << "";
        QTest::newRow("null") << "value is null" << "";
        QTest::newRow("error colon") << "Error: boom" << "";
        QTest::newRow("connection") << "Connection reset" << "";
        // The service's diagnostics of a request stay in the log.
        QTest::newRow("route not found") << "No route for POST /api/v1/organizations/o1/invitations" << "";
        // A method followed by a path is enough, even without /api/ in it.
        QTest::newRow("request line") << "Cannot GET /files" << "";
        QTest::newRow("request by address") << "DELETE https://drive.example/x refused" << "";
        QTest::newRow("api path") << "voir /api/v1/health" << "";
        // Counterpart of the api path row: a path with neither a method before it nor /api/ in it
        // stays.
        QTest::newRow("a folder path is a sentence") << "Le dossier /Documents/Notes existe déjà."
                                                     << "Le dossier /Documents/Notes existe déjà.";
        // Counterpart of the request rows: a method name followed by an ordinary word stays.
        QTest::newRow("a verb alone is a sentence") << "DELETE interdit sur ce dossier" << "DELETE interdit sur ce dossier";
    }
    void detail()
    {
        QFETCH(QString, message);
        QFETCH(QString, detail);
        const FailurePresenter presenter(lookupAppL10n(QStringLiteral("fr")));
        const ErrorPresentation presentation = presenter.present(ValidationFailure(message));
        QCOMPARE(presentation.detail.value_or(QString()), detail);
        QCOMPARE(presentation.detail.has_value(), !detail.isEmpty());
    }

    void correlationIdIsKept()
    {
        const FailurePresenter presenter(lookupAppL10n(QStringLiteral("en")));
        FailureDetails details;
        details.correlationId = QStringLiteral("req-42");
        // The presenter is English and the message French: the detail passes on the service's
        // sentence as received, untranslated.
        const ErrorPresentation presentation = presenter.present(GoneFailure(QStringLiteral("Lien expiré"), std::nullopt, details));
        QCOMPARE(presentation.correlationId, std::optional<QString>(QStringLiteral("req-42")));
        QCOMPARE(presentation.detail, std::optional<QString>(QStringLiteral("Lien expiré")));
        QCOMPARE(presentation.actionLabel, std::nullopt);
    }
};

// The .moc include below has to stay, because the class declares Q_OBJECT in a .cpp file and its
// slots are found through that generated code.
KORVANE_TEST(FailurePresenterTest)

#include "failure_presenter_test.moc"
