/*
 * Runs the settings actions that sign out, switch the app lock, purge local data and unlink the
 * device. The three destructive ones first wait for a confirmation dialog, and a dismissed dialog
 * counts as a refusal. The page can be destroyed while a coroutine is suspended, so each one holds
 * a QPointer to it and checks that before touching the page after a wait. A purge or an unlinking
 * reports its end in one snackbar, or stays silent when its outcome is declined.
 */
#include "auth_session/auth_cubit.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/toast/app_snackbar.h"
#include "features/security/application/app_lock_cubit.h"
#include "features/security/data/biometric_service.h"
#include "features/settings/application/device_maintenance.h"
#include "features/settings/application/settings_log.h"
#include "features/settings/presentation/settings_page.h"
#include "features/settings/presentation/unsynced_work_confirmation.h"

#include <QPointer>
#include <exception>

namespace korvane {

QCoro::Task<> SettingsPage::confirmLogout()
{
    QPointer<SettingsPage> self(this);
    QCoro::Task<std::optional<bool>> asking = AppDialog::destructiveConfirm(this, QStringLiteral("Se déconnecter ?"),
        QStringLiteral("Votre session sera fermée sur cet appareil. Les fichiers en cache restent accessibles hors "
                       "ligne."),
        QStringLiteral("Se déconnecter"));
    const std::optional<bool> confirmed = co_await std::move(asking);
    if (!self || confirmed != true)
        co_return;
    // Nothing of the page is read once logout() has started, so the page may be destroyed during
    // the wait.
    AuthCubit* session = &m_deps.session;
    QCoro::Task<void> leaving = session->logout();
    co_await std::move(leaving);
}

QCoro::Task<> SettingsPage::toggleBiometric(bool on)
{
    QPointer<SettingsPage> self(this);
    // appLock must be set when this runs, unlike biometrics, whose absence only counts as no
    // biometry available.
    AppLockCubit* lock = m_deps.appLock;
    try {
        // Turning the lock off needs no biometric check, so it ends before the first wait.
        if (!on) {
            lock->setEnabled(false);
            co_return;
        }
        bool available = false;
        if (m_deps.biometrics) {
            QCoro::Task<bool> asking = m_deps.biometrics->isAvailable();
            available = co_await std::move(asking);
        }
        if (!self)
            co_return;
        if (available) {
            lock->setEnabled(true);
            co_return;
        }
        // There is no co_return after the warning: like a caught error, it goes on to the rebuild
        // below.
        AppSnackbar::warning(this, QStringLiteral("Aucune biométrie configurée sur cet appareil."));
    } catch (const std::exception& error) {
        qCWarning(lcSettings) << "Echec du réglage du verrouillage :" << error.what();
    }
    // The switch went on when pressed; it shows the stored value again.
    if (self)
        rebuild();
}

QCoro::Task<> SettingsPage::confirmAndPurge()
{
    QPointer<SettingsPage> self(this);
    QCoro::Task<std::optional<bool>> asking = AppDialog::destructiveConfirm(
        this, QStringLiteral("Purger toutes les données locales ?"), purgeMessage, QStringLiteral("Purger"));
    const std::optional<bool> confirmed = co_await std::move(asking);
    if (!self || confirmed != true)
        co_return;
    // Lives in the coroutine's frame, so it outlasts the purge it is passed to, across the wait.
    UnsyncedWorkConfirmation discard(this);
    try {
        QCoro::Task<LocalDataPurgeOutcome> purging = m_deps.maintenance->purgeLocalData(discard);
        const LocalDataPurgeOutcome outcome = co_await std::move(purging);
        if (!self || outcome.declined)
            co_return;
        AppSnackbar::success(
            this, QStringLiteral("%1 lignes supprimées. Re-sync au prochain démarrage.").arg(outcome.deletedRows));
    } catch (const std::exception& error) {
        // An error can also arrive once the page is gone; it is then dropped, as there is nowhere
        // to show it.
        if (self)
            AppSnackbar::error(this, QStringLiteral("Échec de la purge : ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> SettingsPage::confirmAndUnlinkDevice()
{
    QPointer<SettingsPage> self(this);
    QCoro::Task<std::optional<bool>> asking = AppDialog::destructiveConfirm(
        this, QStringLiteral("Dissocier ce PC ?"), unlinkMessage, QStringLiteral("Dissocier"));
    const std::optional<bool> confirmed = co_await std::move(asking);
    if (!self || confirmed != true)
        co_return;
    UnsyncedWorkConfirmation discard(this);
    try {
        QCoro::Task<DeviceUnlinkOutcome> unlinking = m_deps.maintenance->unlinkDevice(discard);
        const DeviceUnlinkOutcome outcome = co_await std::move(unlinking);
        if (!self || outcome.declined)
            co_return;
        // One message for each unlinking, the gravest first: failures hide the kept folders, and
        // kept folders hide the plain success. With no failure and the folders A and B kept, the
        // warning ends in "A, B".
        if (!outcome.failures.isEmpty()) {
            AppSnackbar::error(this, DeviceMaintenance::failureMessage(outcome));
            co_return;
        }
        if (!outcome.keptFolders.isEmpty()) {
            AppSnackbar::warning(this,
                QStringLiteral("Cet appareil a été dissocié. Dossier conservé par sécurité : ")
                    + outcome.keptFolders.join(QStringLiteral(", ")));
            co_return;
        }
        AppSnackbar::success(this, QStringLiteral("Cet appareil a été dissocié."));
    } catch (const std::exception& error) {
        if (self)
            AppSnackbar::error(this, QStringLiteral("Échec de la dissociation : ") + QString::fromUtf8(error.what()));
    }
}

} // namespace korvane
