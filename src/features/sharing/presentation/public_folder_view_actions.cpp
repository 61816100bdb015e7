#include "features/sharing/presentation/public_folder_view.h"

#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/support/app_icon.h"
#include "design_system/toast/app_snackbar.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/application/public_thumbnail_cache.h"
#include "features/files/presentation/text_input_dialog.h"
#include "features/sharing/domain/public_file_kind.h"
#include "features/sharing/data/public_consumer_remote_datasource.h"
#include "features/sharing/presentation/move_destination_picker.h"
#include "features/sharing/presentation/public_image_gallery_screen.h"
#include "features/sharing/presentation/public_file_view.h"
#include "features/sharing/presentation/share_details_panel.h"
#include "features/sharing/presentation/share_visuals.h"

#include <QBuffer>
#include <QFileDialog>
#include <QImageReader>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The visitor's actions on a shared folder: the prompts, the requests and what they
// report.
namespace korvane {

void PublicFolderView::reportOutcome(const std::exception_ptr& error, const QString& success, const QString& otherError)
{
    if (!error) {
        AppSnackbar::success(this, success);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        AppSnackbar::error(this, failure.message());
    } catch (...) {
        AppSnackbar::error(this, otherError);
    }
}

QCoro::Task<> PublicFolderView::askNewFolder()
{
    const QPointer<PublicFolderView> self(this);
    const QString title = QStringLiteral("Créer");
    const QString label = QStringLiteral("Nom du dossier");
    const QString suggested = QStringLiteral("Nouveau dossier");
    const std::optional<QString> name = co_await TextInputDialog::show(this, title, label, suggested);
    if (!self || !name || name->trimmed().isEmpty())
        co_return;
    std::exception_ptr error;
    try {
        const QString folderName = name->trimmed();
        co_await m_cubit.createFolderInCurrent(folderName);
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        reportOutcome(error, QStringLiteral("Dossier créé"), QStringLiteral("Échec de la création"));
}

QCoro::Task<> PublicFolderView::askUpload()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Déposer un fichier"));
    if (path.isEmpty())
        co_return;
    const QPointer<PublicFolderView> self(this);
    std::exception_ptr error;
    try {
        co_await m_cubit.uploadFileToCurrentFolder(path);
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        reportOutcome(error, QStringLiteral("Fichier depose"), QStringLiteral("Échec du dépôt"));
}

QCoro::Task<> PublicFolderView::downloadZip()
{
    const QPointer<PublicFolderView> self(this);
    bool failed = false;
    try {
        const QString stored = co_await m_cubit.downloadCurrentFolderZip();
        Q_UNUSED(stored);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed)
        AppSnackbar::error(this, QStringLiteral("Échec du téléchargement"));
    else
        AppSnackbar::success(this, QStringLiteral("Téléchargement lancé"));
}

QCoro::Task<> PublicFolderView::askRename(PublicFolderEntry entry)
{
    const QPointer<PublicFolderView> self(this);
    const QString title = QStringLiteral("Renommer");
    const QString label = QStringLiteral("Nouveau nom");
    const QString confirm = QStringLiteral("Renommer");
    const std::optional<QString> name = co_await TextInputDialog::show(this, title, label, confirm, entry.name);
    if (!self || !name || name->trimmed().isEmpty() || name->trimmed() == entry.name)
        co_return;
    std::exception_ptr error;
    try {
        const QString newName = name->trimmed();
        co_await m_cubit.renameEntry(entry, newName);
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        reportOutcome(error, QStringLiteral("Élément renommé"), QStringLiteral("Échec du renommage"));
}

QCoro::Task<> PublicFolderView::askMove(PublicFolderEntry entry)
{
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    if (!ready || !m_context.datasource)
        co_return;
    const QPointer<PublicFolderView> self(this);
    const std::optional<QString> destination
        = co_await promptMoveDestination(this, *m_context.datasource, ready->token, ready->sessionToken);
    if (!self || !destination)
        co_return;
    std::exception_ptr error;
    try {
        co_await m_cubit.moveEntry(entry, *destination);
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        reportOutcome(error, QStringLiteral("Élément déplacé"), QStringLiteral("Échec du déplacement"));
}

QCoro::Task<> PublicFolderView::askDelete(PublicFolderEntry entry)
{
    const QPointer<PublicFolderView> self(this);
    const QString title = QStringLiteral("Supprimer");
    const QString question = QStringLiteral("Supprimer « %1 » ?").arg(entry.name);
    const QString confirm = QStringLiteral("Supprimer");
    const std::optional<bool> confirmed = co_await AppDialog::destructiveConfirm(this, title, question, confirm);
    // Escape, "Annuler" or a click beside the dialog answer no.
    if (!self || !confirmed.value_or(false))
        co_return;
    std::exception_ptr error;
    try {
        co_await m_cubit.deleteEntry(entry);
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        reportOutcome(error, QStringLiteral("Élément supprimé"), QStringLiteral("Échec de la suppression"));
}

} // namespace korvane
