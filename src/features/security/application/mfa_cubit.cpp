#include "features/security/application/mfa_cubit.h"

#include "features/security/application/security_log.h"
#include "features/security/domain/security_repository.h"

#include <QPointer>

namespace korvane {

MfaCubit::MfaCubit(SecurityRepository& repository, QObject* parent)
    : StateHolder<MfaState>(MfaInitial {}, parent)
    , m_repository(repository)
{
}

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
    QPointer<MfaCubit> self(this);
    publish(MfaLoading {});
    bool enabled = false;
    try {
        enabled = co_await m_repository.isMfaEnabled();
    } catch (const Failure& failure) {
        if (self)
            publish(MfaError { failure });
        co_return;
    } catch (const std::exception& error) {
        if (self) {
            qCWarning(lcSecurity) << "mfa status failed" << error.what();
            publish(MfaError { UnknownFailure(QString::fromUtf8(error.what())) });
        }
        co_return;
    }
    if (!self)
        co_return;
    publish(MfaReady { .enabled = enabled });
    if (enabled)
        co_await refreshRecoveryStatus();
}

QCoro::Task<> MfaCubit::refreshRecoveryStatus()
{
    QPointer<MfaCubit> self(this);
    try {
        const RecoveryCodesStatus status = co_await m_repository.recoveryCodesStatus();
        if (!self)
            co_return;
        updateReady([&status](MfaReady& ready) {
            ready.recoveryRemaining = status.remaining;
            ready.recoveryLow = status.low;
        });
    } catch (const std::exception& error) {
        qCWarning(lcSecurity) << "mfa recovery status failed" << error.what();
    }
}

QCoro::Task<> MfaCubit::issueRecoveryCodes()
{
    QPointer<MfaCubit> self(this);
    QStringList codes;
    try {
        codes = co_await m_repository.regenerateRecoveryCodes();
    } catch (const Failure&) {
        throw;
    } catch (const std::exception& error) {
        qCWarning(lcSecurity) << "mfa recovery codes failed" << error.what();
        co_return;
    }
    if (!self || codes.isEmpty())
        co_return;
    updateReady([&codes](MfaReady& ready) {
        ready.recoveryRemaining = int(codes.size());
        ready.recoveryLow = false;
        ready.recoveryCodes = std::move(codes);
    });
}

QCoro::Task<std::optional<Failure>> MfaCubit::beginEnrollment()
{
    if (!is<MfaReady>())
        co_return std::nullopt;
    QPointer<MfaCubit> self(this);
    updateReady([](MfaReady& ready) {
        ready.busy = true;
        ready.codeError.reset();
    });
    try {
        MfaEnrollment enrollment = co_await m_repository.beginMfaEnrollment();
        if (self) {
            updateReady([&enrollment](MfaReady& ready) {
                ready.enrollment = std::move(enrollment);
                ready.busy = false;
            });
        }
        co_return std::nullopt;
    } catch (const Failure& failure) {
        if (self)
            updateReady([](MfaReady& ready) { ready.busy = false; });
        co_return failure;
    } catch (const std::exception& error) {
        if (self) {
            qCWarning(lcSecurity) << "mfa enroll failed" << error.what();
            updateReady([](MfaReady& ready) { ready.busy = false; });
        }
        co_return UnknownFailure(QString::fromUtf8(error.what()));
    }
}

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
    if (trimmed.isEmpty()) {
        updateReady([](MfaReady& ready) { ready.codeError = QStringLiteral("Saisissez le code à 6 chiffres."); });
        co_return false;
    }
    QPointer<MfaCubit> self(this);
    updateReady([](MfaReady& ready) {
        ready.busy = true;
        ready.codeError.reset();
    });
    try {
        co_await m_repository.confirmMfaEnrollment(trimmed);
    } catch (const Failure& failure) {
        if (self) {
            const QString message = failure.message().trimmed();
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
        if (self) {
            qCWarning(lcSecurity) << "mfa verify failed" << error.what();
            updateReady([](MfaReady& ready) {
                ready.busy = false;
                ready.codeError = QStringLiteral("Impossible de vérifier le code pour le moment.");
            });
        }
        co_return false;
    }
    if (!self || !is<MfaReady>())
        co_return true;
    // The secret has done its work: the enrolment leaves the state with the panel.
    updateReady([](MfaReady& ready) {
        ready.enabled = true;
        ready.busy = false;
        ready.enrollment.reset();
    });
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
    QPointer<MfaCubit> self(this);
    updateReady([](MfaReady& ready) {
        ready.busy = true;
        ready.codeError.reset();
    });
    try {
        co_await m_repository.disableMfa();
        if (self) {
            updateReady([](MfaReady& ready) {
                ready.enabled = false;
                ready.busy = false;
                ready.enrollment.reset();
            });
        }
        co_return std::nullopt;
    } catch (const Failure& failure) {
        if (self)
            updateReady([](MfaReady& ready) { ready.busy = false; });
        co_return failure;
    } catch (const std::exception& error) {
        if (self) {
            qCWarning(lcSecurity) << "mfa disable failed" << error.what();
            updateReady([](MfaReady& ready) { ready.busy = false; });
        }
        co_return UnknownFailure(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<std::optional<Failure>> MfaCubit::regenerateRecoveryCodes()
{
    const MfaReady* ready = as<MfaReady>();
    if (!ready || !ready->enabled)
        co_return std::nullopt;
    QPointer<MfaCubit> self(this);
    updateReady([](MfaReady& next) { next.busy = true; });
    try {
        co_await issueRecoveryCodes();
        if (self)
            updateReady([](MfaReady& next) { next.busy = false; });
        co_return std::nullopt;
    } catch (const Failure& failure) {
        if (self)
            updateReady([](MfaReady& next) { next.busy = false; });
        co_return failure;
    } catch (const std::exception& error) {
        if (self) {
            qCWarning(lcSecurity) << "mfa recovery regen failed" << error.what();
            updateReady([](MfaReady& next) { next.busy = false; });
        }
        co_return UnknownFailure(QString::fromUtf8(error.what()));
    }
}

void MfaCubit::acknowledgeRecoveryCodes()
{
    updateReady([](MfaReady& ready) { ready.recoveryCodes.reset(); });
}

} // namespace korvane

#include "moc_mfa_cubit.cpp"
