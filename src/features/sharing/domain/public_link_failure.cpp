/*
 * Turns an error caught while handling a public link into text for the user, and recognises the
 * error that means a link already exists. Both functions rethrow the stored exception to sort it
 * by type, and neither lets it escape.
 */
#include "features/sharing/domain/public_link_failure.h"

#include "shared_models/failure.h"

#include <QRegularExpression>

namespace korvane {

namespace {

QString publicLinkTextOf(const Failure& failure)
{
    switch (failure.kind()) {
    case FailureKind::Unknown:
        return QStringLiteral("Une erreur est survenue. Reessayez.");
    case FailureKind::RateLimit:
        return QStringLiteral("Trop de tentatives. Reessayez dans un instant.");
    case FailureKind::Forbidden:
        return QStringLiteral("Vous n'avez pas les droits pour partager cet element.");
    case FailureKind::NotFound:
        return QStringLiteral("Cet element est introuvable.");
    case FailureKind::Server:
        return QStringLiteral("Le serveur a rencontre une erreur. Reessayez plus tard.");
    case FailureKind::Auth:
        return QStringLiteral("Votre session a expire. Reconnectez-vous.");
    // The remaining kinds show the failure's own message, which can hold an identifier; the caller
    // replaces those.
    default:
        return failure.message();
    }
}

} // namespace

QString publicLinkFailureMessage(std::exception_ptr error)
{
    QString text = QStringLiteral("Une erreur est survenue.");
    try {
        // Rethrowing a null pointer is undefined, so without an error the general text stays.
        if (error)
            std::rethrow_exception(error);
    } catch (const Failure& failure) {
        text = publicLinkTextOf(failure);
    } catch (...) {
    }
    static const QRegularExpression uuid(QStringLiteral(
        "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
    // Applied to every text, and to each match: "Item <uuid> locked" becomes "Item cet element
    // locked".
    text.replace(uuid, QStringLiteral("cet element"));
    return text.trimmed();
}

bool isPublicLinkAlreadyExists(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ConflictFailure&) {
        // A conflict counts whatever its code; a validation failure counts only with the exact
        // code below.
        return true;
    } catch (const ValidationFailure& failure) {
        return failure.code() == QStringLiteral("PUBLIC_LINK_EXISTS");
    } catch (...) {
    }
    return false;
}

} // namespace korvane
