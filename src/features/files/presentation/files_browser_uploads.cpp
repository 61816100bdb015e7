/*
 * Turns local files and folders, picked in a dialog or dropped on the page, into uploads aimed at
 * the open folder or at a folder under the drop. The entry points resolve a target from the active
 * drive and the browser's loaded state, then hand over to startFiles or startFolder, which launch
 * coroutines that nothing here waits for. Those coroutines can outlast the page and this object,
 * so they carry guarded pointers and a lifetime watch, and test them after each await before
 * showing a message, refreshing or emitting a signal.
 */
#include "features/files/presentation/files_browser_uploads.h"

#include "core/common/fire_and_forget.h"
#include "design_system/toast/app_snackbar.h"
#include "features/drives/application/active_drive_cubit.h"
#include "features/files/application/files_browser_bloc.h"
#include "features/upload/application/dropped_uploads.h"
#include "features/upload/application/folder_upload_service.h"
#include "features/upload/presentation/duplicate_conflict_dialog.h"
#include "shared_models/drive_item.h"
#include "shared_models/files_repository.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>
#include <QSize>
#include <QSplitter>
#include <QTreeView>
#include <QVariant>
#include <QWidget>

namespace korvane {

namespace {

// Set as a dynamic property on the top-level window, so the file and folder pickers opened over it
// share one remembered folder.
const char* const kPickerFolderProperty = "korvanePickerFolder";

// Pickers open where the user last picked something in this window, else in the home
// folder: never in the process's working folder, which means nothing to the user.
QString pickerStartFolder(const QWidget* parent)
{
    // A property never set reads as an empty string, and a remembered folder deleted since fails
    // isDir(); both fall back to the home folder.
    const QString last = parent ? parent->window()->property(kPickerFolderProperty).toString() : QString();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

void rememberPickerFolder(QWidget* parent, const QString& folder)
{
    if (parent && !folder.isEmpty())
        parent->window()->setProperty(kPickerFolderProperty, folder);
}

// The dialog deletes itself on close, so callers must neither delete it nor keep the pointer past
// that point.
QFileDialog* newPicker(QWidget* parent)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setDirectory(pickerStartFolder(parent));
    // Wide enough for the names, sizes and dates of the detail columns.
    const QSize room = parent ? parent->window()->size() - QSize(80, 80) : QSize(960, 600);
    // The minimum is applied last and wins over the room. A 1280x800 window leaves 1200x720,
    // giving 960x600; an 800x520 one gives 720x440; a 600x400 one leaves 520x320, raised to
    // 640x420, larger than the window itself.
    dialog->resize(QSize(960, 600).boundedTo(room).expandedTo(QSize(640, 420)));
    // Qt's own picker gives its list the width it had when empty: names and dates cut.
    if (auto* splitter = dialog->findChild<QSplitter*>())
        splitter->setStretchFactor(splitter->count() - 1, 1);
    if (auto* details = dialog->findChild<QTreeView*>()) {
        // The order matters: the call without an index sets every column, and the next one then
        // exempts column 0. Swapped, the names would lose their stretch.
        details->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        details->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    return dialog;
}

// Returns at once, since open() does not block; the answer comes through the callback. A cancelled
// dialog emits no filesSelected, so the callback is then never called.
void systemFilePicker(QWidget* parent, std::function<void(QStringList)> chosen)
{
    QFileDialog* dialog = newPicker(parent);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    QPointer<QWidget> owner(parent);
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [chosen, owner](const QStringList& files) {
        if (!files.isEmpty())
            rememberPickerFolder(owner, QFileInfo(files.first()).absolutePath());
        chosen(files);
    });
    dialog->open();
}

void systemFolderPicker(QWidget* parent, std::function<void(QString)> chosen)
{
    QFileDialog* dialog = newPicker(parent);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    QPointer<QWidget> owner(parent);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen, owner](const QString& folder) {
        // Stores the parent of the chosen folder: picking /data/photos remembers /data, so the
        // next picker shows photos among its siblings.
        rememberPickerFolder(owner, QFileInfo(folder).absolutePath());
        chosen(folder);
    });
    dialog->open();
}

// The parameters are taken by value because the coroutine may resume long after its caller
// returned. The owner is a raw pointer, to be touched only once the watch has confirmed it still
// exists.
QCoro::Task<> runBatch(UploadBatch batch, EnqueueUploads enqueue, QPointer<QWidget> page,
    FilesBrowserUploads* owner, LifetimeGuard::Watch alive)
{
    ConflictAwareEnqueue::AskDuplicate ask = DuplicateConflictDialog::askOver(page);
    QCoro::Task<ConflictAwareEnqueueResult> running
        = ConflictAwareEnqueue::run(std::move(batch), std::move(ask), std::move(enqueue));
    const ConflictAwareEnqueueResult result = co_await std::move(running);
    // Only the first failed file is named, however many failed. The signal below is emitted
    // whether or not some files failed.
    if (page && !result.failedPaths.isEmpty()) {
        const QString first = QFileInfo(result.failedPaths.first()).fileName();
        AppSnackbar::error(page, QStringLiteral("« %1 » n'a pas pu être mis en file.").arg(first));
    }
    if (alive)
        Q_EMIT owner->filesHandled(result);
}

// The service is held by value in the coroutine's frame, so it stays alive while its own upload is
// suspended.
QCoro::Task<> runFolderUpload(FolderUploadService service, QString driveId, QString parentId, QString localFolder,
    QPointer<QWidget> messenger, QPointer<FilesBrowserBloc> browser, FilesBrowserUploads* owner,
    LifetimeGuard::Watch alive)
{
    QCoro::Task<FolderUploadResult> uploading = service.upload(driveId, parentId, localFolder);
    const FolderUploadResult result = co_await std::move(uploading);
    // Runs even after a partial failure, since some folders may have been created. It refreshes
    // whichever folder is open by then, not necessarily the target.
    if (browser)
        browser->add(RefreshCurrent {});
    if (messenger) {
        // With 3 folders made, 12 files queued and 2 failed paths, the second text reads "3
        // dossier(s), 12 fichier(s) en file. 2 element(s) ignore(s)…".
        const QString text = result.failedPaths.isEmpty()
            ? QStringLiteral("%1 dossier(s) cree(s), %2 fichier(s) en file d'attente.")
                  .arg(result.foldersCreated)
                  .arg(result.filesQueued)
            : QStringLiteral(
                "%1 dossier(s), %2 fichier(s) en file. %3 element(s) ignore(s) (droits ou conflit de nom).")
                  .arg(result.foldersCreated)
                  .arg(result.filesQueued)
                  .arg(result.failedPaths.size());
        AppSnackbar::info(messenger, text);
    }
    if (alive)
        Q_EMIT owner->folderHandled();
}

} // namespace

FilesBrowserUploads::FilesBrowserUploads(Dependencies deps, QWidget* page, FolderAt folderAt)
    : QObject(page)
    , m_deps(deps)
    , m_page(page)
    , m_folderAt(std::move(folderAt))
    , m_pickFiles(systemFilePicker)
    , m_pickFolder(systemFolderPicker)
{
}

// Replaces the system dialogs set by the constructor. Both are later called without a check, so
// neither may be empty.
void FilesBrowserUploads::setPickers(PickFiles pickFiles, PickFolder pickFolder)
{
    m_pickFiles = std::move(pickFiles);
    m_pickFolder = std::move(pickFolder);
}

// Gives nothing unless both the drive and the listing are loaded. The names are a snapshot of the
// listed items, folders included, taken at the time of the call.
std::optional<FilesBrowserUploads::Target> FilesBrowserUploads::currentTarget() const
{
    const auto* drive = m_deps.activeDrive.as<ActiveDriveLoaded>();
    const auto* loaded = m_deps.browser.as<FilesBrowserLoaded>();
    if (!drive || !loaded || !m_page)
        return std::nullopt;
    Target target { drive->drive.id, loaded->current.id, {} };
    for (const DriveItem& item : loaded->items)
        target.existingNames.insert(item.name);
    return target;
}

// The target is resolved when the picker answers, not when it opens, so the files go to the folder
// open at that moment. The watch covers an answer that arrives after this object is gone.
void FilesBrowserUploads::uploadFiles()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    m_pickFiles(m_page, [this, alive](QStringList paths) {
        if (alive)
            enqueuePicked(paths);
    });
}

void FilesBrowserUploads::enqueuePicked(const QStringList& paths)
{
    const std::optional<Target> target = currentTarget();
    if (paths.isEmpty() || !target)
        return;
    QList<UploadCandidate> candidates;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // A path ending in a slash, such as /tmp/, has an empty file name and is dropped here;
        // /tmp/a.txt is kept as a.txt.
        if (!path.isEmpty() && !info.fileName().isEmpty())
            candidates.append(UploadCandidate { info.absoluteFilePath(), info.fileName() });
    }
    startFiles(*target, candidates);
}

void FilesBrowserUploads::uploadFolder()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    m_pickFolder(m_page, [this, alive](QString folder) {
        if (!alive || folder.isEmpty())
            return;
        if (const std::optional<Target> target = currentTarget())
            startFolder(*target, folder);
    });
}

// Without a loaded target the whole drop is ignored. Without a position, or with no folder under
// it, everything goes to the open folder.
void FilesBrowserUploads::enqueueDropped(const QStringList& paths, std::optional<QPoint> globalPosition)
{
    std::optional<Target> target = currentTarget();
    if (!target)
        return;
    const DroppedUploads dropped = DroppedUploads::sort(paths);
    std::optional<DriveItem> folder;
    if (globalPosition && m_folderAt) {
        folder = m_folderAt(*globalPosition);
        if (folder && !folder->isFolder())
            folder.reset();
    }
    if (folder) {
        // The page does not hold the target's content: its names are not known here.
        target->parentId = folder->id;
        // Otherwise the batch would carry the open folder's names as if they were already present
        // in the folder dropped on.
        target->existingNames.clear();
        const qsizetype count = dropped.files.size();
        // A drop of folders alone skips this message, as startFolder announces each one itself.
        if (count > 0) {
            AppSnackbar::info(m_page,
                QStringLiteral("Import de %1 %2 dans « %3 »…")
                    .arg(count)
                    .arg(count >= 2 ? QStringLiteral("fichiers") : QStringLiteral("fichier"), folder->name));
        }
    }
    // Each folder gets its own upload and its own closing message, while the loose files travel
    // together in one batch.
    for (const QString& localFolder : dropped.folders)
        startFolder(*target, localFolder);
    if (!dropped.files.isEmpty())
        startFiles(*target, dropped.files);
}

void FilesBrowserUploads::startFiles(const Target& target, const QList<UploadCandidate>& candidates)
{
    if (candidates.isEmpty())
        return;
    UploadBatch batch { target.driveId, target.parentId, candidates, target.existingNames };
    fireAndForget(runBatch(std::move(batch), ConflictAwareEnqueue::into(m_deps.queue), m_page, this, m_guard.watch()),
        QStringLiteral("envoi de fichiers"));
}

void FilesBrowserUploads::startFolder(const Target& target, const QString& localFolder)
{
    if (!m_deps.files) {
        AppSnackbar::error(m_page, QStringLiteral("L'import de dossiers n'est pas disponible."));
        return;
    }
    // Cleaning removes a trailing slash, without which /tmp/photos/ would give an empty name
    // instead of photos.
    const QString name = QFileInfo(QDir::cleanPath(localFolder)).fileName();
    AppSnackbar::info(m_page, QStringLiteral("Import de « %1 » en cours…").arg(name));
    FolderUploadService service(
        FolderUploadService::createFolderWith(*m_deps.files), FolderUploadService::enqueueWith(m_deps.queue));
    // The closing message is tied to the window rather than the page, so it can still appear when
    // the page closes during the upload.
    QPointer<QWidget> messenger(m_page ? m_page->window() : nullptr);
    fireAndForget(runFolderUpload(std::move(service), target.driveId, target.parentId, localFolder, messenger,
                      QPointer<FilesBrowserBloc>(&m_deps.browser), this, m_guard.watch()),
        QStringLiteral("import de dossier"));
}

} // namespace korvane

#include "moc_files_browser_uploads.cpp"
