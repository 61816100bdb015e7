/*
 * Turns a visitor's choice into a request on PublicFolderCubit and a snackbar telling how it went.
 * Creating, renaming, moving and deleting first await an answer from a dialog or picker and end
 * silently when there is none; the upload takes its path from a file dialog, and the zip asks
 * nothing. The view can be destroyed during an await, so a QPointer to it is tested before its
 * members are used again. A failure is held until that test has passed, then reported by
 * reportOutcome or, for the zip, by downloadZip itself.
 */
#include "features/sharing/presentation/public_folder_view.h"

#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/hidden_characters.h"
#include "design_system/support/app_icon.h"
#include "design_system/toast/app_snackbar.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/application/public_thumbnail_cache.h"
#include "error_views/show_error_snackbar.h"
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

namespace {

// The visitor's name prompt: the name typed, trimmed (the service judges what it accepts),
// or none when the visitor cancels.
QCoro::Task<std::optional<QString>> promptVisitorName(
    QWidget* context, QString title, QString fieldLabel, QString confirmLabel, QString initial)
{
    auto* field = new AppTextField(AppTextFieldVariant::Text);
    field->setObjectName(QStringLiteral("public-name-field"));
    field->setLabel(fieldLabel);
    // Hidden characters of a name show as marks; left as it was, the field gives back the
    // name itself.
    field->setText(editableName(initial));
    if (field->lineEdit())
        showHiddenCharacters(field->lineEdit());
    field->setAutofocus(true);
    // The builder makes the two buttons once the dialog exists, since both need it to close. The
    // confirm button and the field's submitted signal go through the same clean-up of the text, so
    // pressing Enter and clicking give the same name.
    const AppDialog::ActionsBuilder actions = [field, confirmLabel, initial](AppDialog* dialog) {
        auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
        cancel->setObjectName(QStringLiteral("public-name-cancel"));
        cancel->setSize(AppButtonSize::Medium);
        QObject::connect(cancel, &AppButton::clicked, dialog, [dialog] { dialog->dismiss(); });
        auto* confirm = new AppButton(confirmLabel, AppButtonVariant::Primary);
        confirm->setObjectName(QStringLiteral("public-name-confirm"));
        confirm->setSize(AppButtonSize::Medium);
        // Left as it was, the name itself comes back, blanks and all.
        const auto named = [initial](const QString& text) {
            // With an initial name of " a ", an untouched field gives " a " back, while typing " b
            // " gives "b". Trimming every result would make an untouched name with outer blanks
            // look like a change to the caller.
            const QString name = nameFromEdit(initial, text);
            return name == initial ? name : name.trimmed();
        };
        QObject::connect(
            confirm, &AppButton::clicked, dialog, [dialog, field, named] { dialog->done(named(field->text())); });
        QObject::connect(field, &AppTextField::submitted, dialog,
            [dialog, named](const QString& text) { dialog->done(named(text)); });
        return QList<QWidget*> { cancel, confirm };
    };
    const std::optional<QVariant> result = co_await AppDialog::show(context, title, field, actions);
    // A dialog closed without a value counts as cancelled, whether there is no result or an
    // invalid one. An empty name that was confirmed is still returned, so the callers test for
    // blank names themselves.
    if (!result || !result->isValid())
        co_return std::nullopt;
    co_return result->toString();
}

} // namespace

// Reports a finished request: a null error means success. Otherwise the exception is rethrown here
// to recover its type, so that a Failure gets the shared error snackbar and anything else the
// action's own text. It uses the view as the snackbar's context, so callers must check that the
// view still exists first.
void PublicFolderView::reportOutcome(const std::exception_ptr& error, const QString& success, const QString& otherError)
{
    // This return has to come first: rethrowing a null exception_ptr is undefined behaviour.
    if (!error) {
        AppSnackbar::success(this, success);
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        showErrorSnackbar(this, failure);
    } catch (...) {
        AppSnackbar::error(this, otherError);
    }
}

QCoro::Task<> PublicFolderView::askNewFolder()
{
    const QPointer<PublicFolderView> self(this);
    const QString title = QStringLiteral("Nouveau dossier");
    const QString label = QStringLiteral("Nom du dossier");
    const QString confirm = QStringLiteral("Créer");
    const QString suggested;
    QCoro::Task<std::optional<QString>> asking = promptVisitorName(this, title, label, confirm, suggested);
    const std::optional<QString> name = co_await std::move(asking);
    // The view is tested before anything else because it may have gone while the dialog was open.
    // A cancelled prompt and a name made only of blanks both end here, with no request and no
    // message.
    if (!self || !name || name->trimmed().isEmpty())
        co_return;
    std::exception_ptr error;
    try {
        const QString folderName = name->trimmed();
        co_await m_cubit.createFolderInCurrent(folderName);
    } catch (...) {
        // The exception is only stored here, so that success and failure share one report after
        // the check that the view is still there.
        error = std::current_exception();
    }
    if (self)
        reportOutcome(error, QStringLiteral("Dossier créé"), QStringLiteral("Échec de la création"));
}

QCoro::Task<> PublicFolderView::askUpload()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Déposer un fichier"));
    // An empty path is how QFileDialog reports a cancelled choice.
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
    // A flag is enough here because, unlike reportOutcome, this action shows the same text for
    // every kind of failure.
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

// Takes the entry by value: the coroutine outlives the call that started it, and its own copy
// stays valid while the listing is refreshed during the prompt or the request.
QCoro::Task<> PublicFolderView::askRename(PublicFolderEntry entry)
{
    const QPointer<PublicFolderView> self(this);
    const QString title = QStringLiteral("Renommer");
    const QString label = QStringLiteral("Nouveau nom");
    const QString confirm = QStringLiteral("Renommer");
    QCoro::Task<std::optional<QString>> asking = promptVisitorName(this, title, label, confirm, entry.name);
    const std::optional<QString> name = co_await std::move(asking);
    // No request is sent when the name would not change. An entry " a " left untouched comes back
    // equal and stops here, whereas "a" typed for it differs both as it is and trimmed, so outer
    // blanks can be removed by renaming.
    if (!self || !name || name->trimmed().isEmpty() || *name == entry.name || name->trimmed() == entry.name)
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
    // The picker needs the link's token and session from the ready state, and a datasource to list
    // folders with. Without either, the move ends before any dialog opens. The state is not read
    // again after the wait, as it may have changed by then.
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    if (!ready || !m_context.datasource)
        co_return;
    const QPointer<PublicFolderView> self(this);
    const std::optional<QString> destination
        = co_await promptMoveDestination(this, *m_context.datasource, ready->token, ready->sessionToken);
    // Only a missing destination counts as cancelled; an empty string is passed on to the cubit
    // like any other.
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
    const QString question = QStringLiteral("Supprimer « %1 » ?").arg(quotedName(entry.name));
    const QString confirm = QStringLiteral("Supprimer");
    // The answer is optional, and a missing one must count as a refusal, hence value_or(false)
    // below: nothing is deleted without an explicit yes.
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
