/*
 * Runs the two actions that clear this device, purging the local data and unlinking the device, as
 * coroutines over steps supplied from outside. Both wait for stopSync, when there is one, before
 * anything is removed. The purge starts the sync again on success and on error alike; the
 * unlinking does so only when the cleanup was declined or failed, and otherwise goes on to the
 * sign-out.
 */
#include "features/settings/application/device_maintenance.h"

#include <exception>

namespace korvane {

// purge, cleanup and signOut must be set, as they are called without a test; stopSync and
// resumeSync may be left empty.
DeviceMaintenance::DeviceMaintenance(DeviceMaintenanceSteps steps)
    : m_steps(std::move(steps))
{
}

QCoro::Task<LocalDataPurgeOutcome> DeviceMaintenance::purgeWhileStopped(DiscardConfirmation& confirmation)
{
    QCoro::Task<LocalDataPurgeOutcome> purging = m_steps.purge(confirmation);
    const LocalDataPurgeOutcome outcome = co_await std::move(purging);
    co_return outcome;
}

QCoro::Task<LocalDataPurgeOutcome> DeviceMaintenance::purgeLocalData(DiscardConfirmation& confirmation)
{
    if (m_steps.stopSync) {
        QCoro::Task<> stopping = m_steps.stopSync();
        co_await std::move(stopping);
    }
    // Holds the purge's error until the sync is started again; letting it escape at once would
    // skip resumeSync.
    std::exception_ptr failure;
    LocalDataPurgeOutcome outcome;
    try {
        outcome = co_await purgeWhileStopped(confirmation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (m_steps.resumeSync)
        m_steps.resumeSync();
    if (failure)
        std::rethrow_exception(failure);
    co_return outcome;
}

QStringList DeviceMaintenance::failuresOf(const UninstallCleanupResult& result)
{
    QStringList failures;
    for (const QString& folder : result.failed)
        failures << QStringLiteral("dossier « %1 » non supprimé").arg(folder);
    if (!result.databasePurged)
        failures << QStringLiteral("données locales non effacées");
    // Paths not forgotten count only when the sync folders were known. Skipped folders add no
    // failure at all, so they do not stop the unlinking.
    if (!result.storedPathsForgotten && result.syncFoldersKnown)
        failures << QStringLiteral("emplacement du dossier synchronisé non oublié");
    return failures;
}

QString DeviceMaintenance::failureMessage(const DeviceUnlinkOutcome& outcome)
{
    QString message = QStringLiteral("Échec de la dissociation : ") + outcome.failures.join(QStringLiteral(", "))
        + QStringLiteral(". Ce PC reste associé à votre compte et la synchronisation a repris");
    if (outcome.deletedFolders.isEmpty())
        return message + QStringLiteral(".");
    return message + QStringLiteral(", sauf pour le dossier local déjà supprimé (")
        + outcome.deletedFolders.join(QStringLiteral(", ")) + QStringLiteral(").");
}

QCoro::Task<DeviceUnlinkOutcome> DeviceMaintenance::unlinkDevice(DiscardConfirmation& confirmation)
{
    if (m_steps.stopSync) {
        QCoro::Task<> stopping = m_steps.stopSync();
        co_await std::move(stopping);
    }
    DeviceUnlinkOutcome outcome;
    try {
        QCoro::Task<UninstallCleanupResult> cleaning = m_steps.cleanup(confirmation);
        const UninstallCleanupResult result = co_await std::move(cleaning);
        outcome.declined = result.declined;
        if (!result.declined) {
            outcome.failures = failuresOf(result);
            outcome.keptFolders = result.skipped;
            outcome.deletedFolders = result.deleted;
        }
    } catch (const std::exception& error) {
        outcome.failures = QStringList { QString::fromUtf8(error.what()) };
    }
    // A declined cleanup leaves failures empty, as a successful one does, so both tests are needed
    // before signing out.
    if (outcome.declined || !outcome.failures.isEmpty()) {
        // The device stays linked: what the unlinking stopped must not stay stopped
        // behind a status that reads idle.
        if (m_steps.resumeSync)
            m_steps.resumeSync();
        co_return outcome;
    }
    // Outside the try: a sign-out error reaches the caller as an exception, not as an entry in
    // failures.
    QCoro::Task<> signingOut = m_steps.signOut();
    co_await std::move(signingOut);
    outcome.signedOut = true;
    co_return outcome;
}

} // namespace korvane
