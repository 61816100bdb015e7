/*
 * Lists an archive's files in a widget without blocking the window. The constructor puts up a
 * spinner and starts listArchive() on a pool thread; when the future finishes, a handler on the
 * widget's thread removes the spinner and calls showListing(), which fills the same layout with a
 * note or with a header and the entries. The two threads share the stop flag, which the destructor
 * raises, and the worker never touches the widget. The signal listed() is sent at the end of
 * whichever path showListing() takes.
 */
#include "features/sharing/presentation/archive_viewer.h"

#include "core/common/file_name_bytes.h"
#include "core/utils/format_bytes.h"
#include "design_system/color/color_scheme.h"
#include "design_system/controls/divider.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "features/sharing/domain/archive_listing.h"
#include "features/sharing/presentation/share_visuals.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace korvane {

namespace {

// Shared by the unreadable, empty and shortened cases, which therefore all carry the same object
// name.
TextLabel* centredArchiveNote(const QString& text, QWidget* parent)
{
    auto* label = new TextLabel(text, TextLevel::bodyMedium, TextTone::muted, parent);
    label->setObjectName(QStringLiteral("archive-note"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

ArchiveViewer::ArchiveViewer(const QByteArray& bytes, const QString& fileName, QWidget* parent)
    : QWidget(parent)
    , m_fileName(fileName)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("archive-viewer"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    auto* waiting = new ProgressRing(32, this);
    waiting->setObjectName(QStringLiteral("archive-listing"));
    m_layout->addWidget(waiting, 0, Qt::AlignCenter);
    // The watcher is a child of the viewer, so a viewer closed early takes it along and the
    // handler below never runs on a deleted widget.
    auto* watcher = new QFutureWatcher<std::optional<ArchiveListing>>(this);
    // Connected before setFuture(), so that a listing that finishes quickly is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, waiting] {
        const std::optional<ArchiveListing> listing = watcher->result();
        watcher->deleteLater();
        // Deleted at once rather than later, so the spinner has left the layout before the result
        // is added.
        delete waiting;
        showListing(listing);
    });
    const PublicArchiveFormat format = publicArchiveFormatOf(fileName);
    // The worker keeps its own share of the bytes and of the stop flag.
    watcher->setFuture(QtConcurrent::run([bytes, format, stop = m_stop] {
        return listArchive(bytes, format, ArchiveListingLimits {}, stop.get());
    }));
}

// Only raises the flag and does not wait for the worker. The worker holds its own reference to the
// flag, so it can still read it after the viewer is gone.
ArchiveViewer::~ArchiveViewer()
{
    m_stop->store(true);
}

// No listing, or one with `cut` set, ends in a single note. The message about the installation
// appears only when there is no listing and archiveListingAvailable() is false; a cut listing
// gives the unreadable note. `truncated` is a different case: its entries are shown, with a note
// below them.
void ArchiveViewer::showListing(const std::optional<ArchiveListing>& listing)
{
    // Cleared before any listed() goes out, so a receiver that asks isListing() gets false.
    m_listing = false;
    QVBoxLayout* layout = m_layout;
    const QString& fileName = m_fileName;
    // A listing cut short by its budget is not the archive: the same note as an
    // unreadable one.
    if (!listing || listing->cut) {
        // A broken installation is not the archive's fault.
        const QString note = listing || archiveListingAvailable()
            ? QStringLiteral("Archive illisible.")
            : QStringLiteral("La lecture des archives n'est pas disponible dans cette installation.");
        layout->addWidget(centredArchiveNote(note, this));
        Q_EMIT listed();
        return;
    }
    const ColorScheme colors = AppTheme::of(this).colors();
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    auto* icon = new QLabel(header);
    icon->setPixmap(AppIcon::pixmap(AppIconGlyph::FolderZip, 20, colors.primary, devicePixelRatioF()));
    row->addWidget(icon);
    auto* name = new ShareElidedLabel(fileName, TextLevel::titleSmall, TextTone::standard, 1, header);
    row->addWidget(name, 1);
    // Counts the entries in the listing, so for a truncated one this is the number shown, not the
    // archive's total.
    auto* count = new TextLabel(QStringLiteral("%1 elements").arg(listing->files.size()), TextLevel::bodySmall,
        TextTone::muted, header);
    count->setObjectName(QStringLiteral("archive-count"));
    row->addWidget(count);
    layout->addWidget(header);
    layout->addWidget(new Divider(this));
    if (listing->files.isEmpty()) {
        layout->addWidget(centredArchiveNote(QStringLiteral("Archive vide."), this), 1);
        Q_EMIT listed();
        return;
    }
    auto* list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("archive-entries"));
    list->setColumnCount(2);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setFrameShape(QFrame::NoFrame);
    // Lets the tree measure one row instead of each, which helps with long listings; it holds as
    // long as all rows have the same height.
    list->setUniformRowHeights(true);
    // Without this the size column, being the last, would stretch too; the spare width is meant
    // for the names.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list->setTextElideMode(Qt::ElideRight);
    const QIcon fileIcon = AppIcon::icon(AppIconGlyph::File, 18, colors.onSurfaceVariant);
    // The items are built without a parent and added in one call, so the tree takes ownership of
    // them and updates once rather than per entry.
    QList<QTreeWidgetItem*> items;
    items.reserve(listing->files.size());
    for (const ArchiveListingEntry& entry : listing->files) {
        auto* item = new QTreeWidgetItem(QStringList { displayName(entry.name), formatBytes(entry.sizeBytes) });
        item->setIcon(0, fileIcon);
        item->setToolTip(0, displayNameWrapping(entry.name));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    list->addTopLevelItems(items);
    layout->addWidget(list, 1);
    if (listing->truncated) {
        layout->addWidget(new Divider(this));
        layout->addWidget(
            centredArchiveNote(QStringLiteral("Seules les premières entrées de l'archive sont listées."), this));
    }
    Q_EMIT listed();
}

} // namespace korvane

#include "moc_archive_viewer.cpp"
