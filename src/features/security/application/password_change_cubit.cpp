/*
 * Takes a password change from the typed texts to a published result. submit() turns away a second
 * call while one is running, checks the texts locally and only then calls the repository. Each
 * outcome publishes a newly built state, so messages from an earlier attempt do not linger.
 * stateForFailure() picks the field for a refusal, and clearErrors() removes messages without
 * ending a request under way.
 */
#include "features/security/application/password_change_cubit.h"

#include "core/common/lifetime_guard.h"
#include "features/security/application/security_log.h"
#include "features/security/domain/password_policy.h"
#include "features/security/domain/security_repository.h"
#include "shared_models/failure.h"

namespace korvane {

namespace {

const QString kGeneralFailureText = QStringLiteral("Impossible de changer le mot de passe pour le moment.");

// The service's own message when it is short enough to show, else the default.
QString shownMessage(const Failure& failure, const QString& fallback)
{
    const QString message = failure.message().trimmed();
    // The limit is inclusive: 300 characters are shown, 301 give the fallback.
    if (message.isEmpty() || message.size() > 300)
        return fallback;
    return message;
}

} // namespace

PasswordChangeCubit::PasswordChangeCubit(SecurityRepository& repository, QObject* parent)
    : StateHolder<PasswordChangeState>(PasswordChangeState {}, parent)
    , m_repository(repository)
{
}

PasswordChangeState PasswordChangeCubit::stateForFailure(const Failure& failure)
{
    // Starting from an idle state also lowers `submitting`, so publishing the result lets the user
    // try again.
    PasswordChangeState next;
    switch (failure.kind()) {
    case FailureKind::Auth:
        next.currentError = shownMessage(failure, QStringLiteral("Mot de passe actuel incorrect."));
        break;
    case FailureKind::Validation:
        next.newError = shownMessage(
            failure, QStringLiteral("Au moins 8 caractères, dont une majuscule, un chiffre et un caractère spécial."));
        break;
    default:
        next.generalError = shownMessage(failure, kGeneralFailureText);
        break;
    }
    return next;
}

QCoro::Task<bool> PasswordChangeCubit::submit(QString current, QString newPassword, QString confirmation)
{
    if (state().submitting)
        co_return false;

    // The checks do not stop at the first problem: an empty current password and a wrong
    // confirmation are reported together, each under its own field.
    PasswordChangeState checked;
    if (current.isEmpty())
        checked.currentError = QStringLiteral("Le mot de passe actuel est obligatoire.");
    checked.newError = PasswordPolicy::validate(newPassword);
    if (confirmation != newPassword)
        checked.confirmError = QStringLiteral("Les deux saisies ne correspondent pas.");
    // Compared only when the other checks passed, so this message cannot replace the one from the
    // password policy.
    if (!checked.newError && !checked.confirmError && !checked.currentError && newPassword == current)
        checked.newError = QStringLiteral("Le nouveau mot de passe doit être différent de l'actuel.");
    if (checked.hasMessage()) {
        publish(checked);
        co_return false;
    }

    const LifetimeGuard::Watch alive = watch();
    publish(PasswordChangeState { .submitting = true });
    try {
        // Both passwords are moved into the call and must not be read afterwards; the confirmation
        // has served its purpose and is not sent.
        co_await m_repository.changePassword(std::move(current), std::move(newPassword));
        if (alive)
            publish(PasswordChangeState { .success = true });
        co_return true;
    } catch (const Failure& failure) {
        if (alive)
            publish(stateForFailure(failure));
        co_return false;
    } catch (const std::exception& error) {
        qCWarning(lcSecurity) << "changePassword failed" << error.what();
        if (alive)
            publish(PasswordChangeState { .generalError = kGeneralFailureText });
        co_return false;
    }
}

void PasswordChangeCubit::clearErrors()
{
    const PasswordChangeState& current = state();
    // With no message and no success to clear, an edit publishes nothing.
    if (!current.hasMessage() && !current.success)
        return;
    // Carrying `submitting` over matters: if an edit reset it during a request, submit() would let
    // a second one start.
    publish(PasswordChangeState { .submitting = current.submitting });
}

} // namespace korvane

#include "moc_password_change_cubit.cpp"
