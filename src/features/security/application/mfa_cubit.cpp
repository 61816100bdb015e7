/*
 * Drives the second-factor section, with the repository carrying out the requests. load() is the
 * only way into the ready state; the other operations edit that state through updateReady() and
 * leave any other state alone. Enrolment runs from beginEnrollment() to confirm(), which marks the
 * factor as on and then asks for recovery codes. Each request takes a lifetime watch before it
 * suspends and tests it before publishing a result, because the holder may be gone by then.
 */
#include "features/security/application/mfa_cubit.h"

#include "core/common/lifetime_guard.h"
#include "features/security/application/security_log.h"
#include "features/security/domain/security_repository.h"

namespace korvane {

MfaCubit::MfaCubit(SecurityRepository& repository, QObject* parent)
    : StateHolder<MfaState>(MfaInitial {}, parent)
    , m_repository(repository)
{
}

// Edits a copy of the ready state and publishes it once, so several fields change together. If the
// state has meanwhile moved to loading or error, the change is dropped; callers can therefore use
// this after a suspension without testing the variant again.
void MfaCubit::updateReady(const std::function<void(MfaReady&)>& change)
{
    const MfaReady* ready = as<MfaReady>();
    if (!ready)
        return;
    MfaReady next = *ready;
    change(next);
    publish(std::move(next));
}

QCoro::Task<> MfaCubit::load()
{
    const LifetimeGuard::Watch alive = watch();
    // Replaces the whole state, so a reload also drops a pending enrolment and any codes not yet
    // acknowledged.
    publish(MfaLoading {});
    bool enabled = false;
    try {
        enabled = co_await m_repository.isMfaEnabled();
    } catch (const Failure& failure) {
        if (alive)
            publish(MfaError { failure });
        co_return;
    } catch (const std::exception& error) {
        qCWarning(lcSecurity) << "mfa status failed" << error.what();
        if (alive)
            publish(MfaError { UnknownFailure(QString::fromUtf8(error.what())) });
        co_return;
    }
    if (!alive)
        co_return;
    // Published before the recovery status is fetched, so the section does not wait for it;
    // recoveryRemaining stays empty until refreshRecoveryStatus() fills it.
    publish(MfaReady { .enabled = enabled });
    if (enabled)
        co_await refreshRecoveryStatus();
}

QCoro::Task<> MfaCubit::refreshRecoveryStatus()
{
    const LifetimeGuard::Watch alive = watch();
    try {
        const RecoveryCodesStatus status = co_await m_repository.recoveryCodesStatus();
        if (!alive)
            co_return;
        // Capturing the local by reference works because updateReady() runs the change before it
        // returns.
        updateReady([&status](MfaReady& ready) {
            ready.recoveryRemaining = status.remaining;
            ready.recoveryLow = status.low;
        });
    } catch (const std::exception& error) {
        // The recovery count is secondary: an error is logged and the ready state stays, where
        // load() would turn its own error into MfaError.
        qCWarning(lcSecurity) << "mfa recovery status failed" << error.what();
    }
}

QCoro::Task<> MfaCubit::issueRecoveryCodes()
{
    const LifetimeGuard::Watch alive = watch();
    QStringList codes;
    try {
        codes = co_await m_repository.regenerateRecoveryCodes();
    } catch (const Failure&) {
        // Passed on so that regenerateRecoveryCodes() can return it to its caller.
        throw;
    } catch (const std::exception& error) {
        qCWarning(lcSecurity) << "mfa recovery codes failed" << error.what();
        co_return;
    }
    // An empty list leaves the earlier count and codes in place.
    if (!alive || codes.isEmpty())
        co_return;
    updateReady([&codes](MfaReady& ready) {
        // The size must be read before the list is moved out below. Ten codes give a count of 10;
        // after the move the list could no longer be relied on for it.
        ready.recoveryRemaining = int(codes.size());
        ready.recoveryLow = false;
        ready.recoveryCodes = std::move(codes);
    });
}

QCoro::Task<std::optional<Failure>> MfaCubit::beginEnrollment()
{
    // None is also the value for success, so a caller cannot tell from it that nothing was sent.
    if (!is<MfaReady>())
        co_return std::nullopt;
    const LifetimeGuard::Watch alive = watch();
    updateReady([](MfaReady& ready) {
        ready.busy = true;
        ready.codeError.reset();
    });
    try {
        MfaEnrollment enrollment = co_await m_repository.beginMfaEnrollment();
        if (alive) {
            // The enrolment arrives and `busy` falls in the same published state, so the view
            // never sees one without the other.
            updateReady([&enrollment](MfaReady& ready) {
                ready.enrollment = std::move(enrollment);
                ready.busy = false;
            });
        }
        co_return std::nullopt;
    } catch (const Failure& failure) {
        if (alive)
            updateReady([](MfaReady& ready) { ready.busy = false; });
        co_return failure;
    } catch (const std::exception& error) {
        qCWarning(lcSecurity) << "mfa enroll failed" << error.what();
        if (alive)
            updateReady([](MfaReady& ready) { ready.busy = false; });
        co_return UnknownFailure(QString::fromUtf8(error.what()));
    }
}

// Clears the local enrolment only; no request goes to the repository.
void MfaCubit::cancelEnrollment()
{
    updateReady([](MfaReady& ready) {
        ready.enrollment.reset();
        ready.codeError.reset();
    });
}

QCoro::Task<bool> MfaCubit::confirm(QString code)
{
    if (!is<MfaReady>())
        co_return false;
    const QString trimmed = code.trimmed();
    // Only a blank code is refused here. Surrounding spaces are removed, so " 123456 " is sent as
    // "123456", but neither length nor digits are checked.
    if (trimmed.isEmpty()) {
        updateReady([](MfaReady& ready) { ready.codeError = QStringLiteral("Saisissez le code à 6 chiffres."); });
        co_return false;
    }
    const LifetimeGuard::Watch alive = watch();
    updateReady([](MfaReady& ready) {
        ready.busy = true;
        ready.codeError.reset();
    });
    try {
        co_await m_repository.confirmMfaEnrollment(trimmed);
    } catch (const Failure& failure) {
        if (alive) {
            const QString message = failure.message().trimmed();
            // A message of up to 200 characters is shown as it is; an empty one, or one of 201,
            // gives way to the default text.
            const QString shown = message.isEmpty() || message.size() > 200
                ? QStringLiteral("Code incorrect. Vérifiez l'heure de votre appareil et réessayez.")
                : message;
            updateReady([&shown](MfaReady& ready) {
                ready.busy = false;
                ready.codeError = shown;
            });
        }
        co_return false;
    } catch (const std::exception& error) {
        qCWarning(lcSecurity) << "mfa verify failed" << error.what();
        if (alive) {
            updateReady([](MfaReady& ready) {
                ready.busy = false;
                ready.codeError = QStringLiteral("Impossible de vérifier le code pour le moment.");
            });
        }
        co_return false;
    }
    // The service has already accepted the code, so the answer is true even when no ready state is
    // left to update.
    if (!alive || !is<MfaReady>())
        co_return true;
    // The secret has done its work: the enrolment leaves the state with the panel.
    updateReady([](MfaReady& ready) {
        // Set before the codes are requested: the factor is on whether or not they arrive, and
        // regenerateRecoveryCodes() refuses to run without this flag.
        ready.enabled = true;
        ready.busy = false;
        ready.enrollment.reset();
    });
    // An error here must not turn the result into false, since the enrolment itself succeeded. It
    // is logged, and the user can still ask for codes through regenerateRecoveryCodes().
    try {
        co_await issueRecoveryCodes();
    } catch (const std::exception& error) {
        qCWarning(lcSecurity) << "mfa recovery bootstrap failed" << error.what();
    }
    co_return true;
}

QCoro::Task<std::optional<Failure>> MfaCubit::disable()
{
    if (!is<MfaReady>())
        co_return std::nullopt;
    const LifetimeGuard::Watch alive = watch();
    updateReady([](MfaReady& ready) {
        ready.busy = true;
        ready.codeError.reset();
    });
    try {
        co_await m_repository.disableMfa();
        if (alive) {
            // `enabled` falls only after the repository call has succeeded. On an error just
            // `busy` is lowered, so the factor still shows as on, and the failure goes to the
            // caller instead of into the state.
            updateReady([](MfaReady& ready) {
                ready.enabled = false;
                ready.busy = false;
                ready.enrollment.reset();
            });
        }
        co_return std::nullopt;
    } catch (const Failure& failure) {
        if (alive)
            updateReady([](MfaReady& ready) { ready.busy = false; });
        co_return failure;
    } catch (const std::exception& error) {
        qCWarning(lcSecurity) << "mfa disable failed" << error.what();
        if (alive)
            updateReady([](MfaReady& ready) { ready.busy = false; });
        co_return UnknownFailure(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<std::optional<Failure>> MfaCubit::regenerateRecoveryCodes()
{
    const MfaReady* ready = as<MfaReady>();
    // Recovery codes belong to an active factor, so nothing is sent while it is off.
    if (!ready || !ready->enabled)
        co_return std::nullopt;
    const LifetimeGuard::Watch alive = watch();
    updateReady([](MfaReady& next) { next.busy = true; });
    try {
        co_await issueRecoveryCodes();
        // issueRecoveryCodes() publishes new codes while `busy` is still true; the flag falls in a
        // second state.
        if (alive)
            updateReady([](MfaReady& next) { next.busy = false; });
        co_return std::nullopt;
    } catch (const Failure& failure) {
        if (alive)
            updateReady([](MfaReady& next) { next.busy = false; });
        co_return failure;
    } catch (const std::exception& error) {
        qCWarning(lcSecurity) << "mfa recovery regen failed" << error.what();
        if (alive)
            updateReady([](MfaReady& next) { next.busy = false; });
        co_return UnknownFailure(QString::fromUtf8(error.what()));
    }
}

void MfaCubit::acknowledgeRecoveryCodes()
{
    // Removes the codes from memory held by the state but keeps recoveryRemaining, so the count
    // can still be shown.
    updateReady([](MfaReady& ready) { ready.recoveryCodes.reset(); });
}

} // namespace korvane

#include "moc_mfa_cubit.cpp"
