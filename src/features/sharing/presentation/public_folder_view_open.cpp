#include "features/sharing/presentation/public_folder_view.h"

// Opening an entry of the folder: a file as a page of its own, the pictures' gallery in
// the folder's place, and the way back to the listing.
#include "core/common/fire_and_forget.h"
#include "design_system/navigation/pushed_page.h"
#include "design_system/support/click_echo_shield.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/data/public_consumer_remote_datasource.h"
#include "features/sharing/domain/public_file_kind.h"
#include "features/sharing/domain/public_link_metadata.h"
#include "features/sharing/presentation/public_file_view.h"
#include "features/sharing/presentation/public_image_gallery_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace korvane {

namespace {

QCoro::Task<QByteArray> emptyGalleryBytes()
{
    co_return QByteArray();
}

} // namespace

void PublicFolderView::openClicked(int row)
{
    if (row < 0 || row >= m_shown.size())
        return;
    // Where the opening click was, on screen, before the listing goes behind the file.
    QRect clicked;
    if (m_gridMode) {
        if (QListWidgetItem* item = m_grid->item(row))
            clicked = m_grid->visualItemRect(item).translated(m_grid->viewport()->mapToGlobal(QPoint(0, 0)));
    } else {
        for (int column = 0; column < std::min(3, m_table->columnCount()); ++column)
            clicked |= m_table->visualRect(m_table->model()->index(row, column));
        clicked.translate(m_table->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    QPointer<QWidget> routeBefore = m_fileRoute;
    openEntry(m_shown.at(row));
    QWidget* opened = isFileOpen() ? m_pages->currentWidget() : nullptr;
    if (!opened && m_fileRoute && m_fileRoute != routeBefore)
        opened = m_fileRoute;
    if (opened && !clicked.isEmpty())
        new ClickEchoShield(opened, clicked, Qt::LeftButton);
}

void PublicFolderView::openEntry(const PublicFolderEntry& entry)
{
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    if (!ready)
        return;
    if (entry.isFolder) {
        fireAndForget(m_cubit.enterFolder(entry.name), QStringLiteral("dossier public"));
        return;
    }
    if (isGalleryImage(entry.name, entry.mimeType)) {
        openGallery(*ready, entry);
        return;
    }
    // The file opens as a page of its own over the window, whose header holds the way
    // back; the folder stays as it was under it, with its search and mode.
    auto route = std::make_shared<QPointer<PushedPage>>();
    auto* file = new PublicFileView(m_context, m_cubit,
        PublicFileViewArgs { .token = ready->token,
            .metadata = ready->metadata,
            .name = entry.name,
            .mimeType = entry.mimeType,
            .sizeBytes = entry.sizeBytes,
            .modifiedAt = entry.modifiedAt,
            .path = publicEntryPath(ready->pathSegments, entry.name),
            .sessionToken = ready->sessionToken },
        this, [route] {
            if (*route)
                (*route)->back();
        });
    *route = PushedPage::push(this, file);
    if (*route)
        (*route)->setBackBarShown(false);
    m_fileRoute = file;
}

void PublicFolderView::openGallery(const PublicFolderReady& ready, const PublicFolderEntry& entry)
{
    QList<PublicGalleryImage> images;
    int start = 0;
    for (const PublicFolderEntry& candidate : ready.entries) {
        if (candidate.isFolder || !isGalleryImage(candidate.name, candidate.mimeType))
            continue;
        if (candidate.name == entry.name)
            start = int(images.size());
        images.append(PublicGalleryImage { candidate.name, publicEntryPath(ready.pathSegments, candidate.name) });
    }
    PublicConsumerRemoteDatasource* datasource = m_context.datasource;
    const QString token = ready.token;
    const std::optional<QString> session = ready.sessionToken;
    PublicImageGalleryScreen::Loader loader;
    if (datasource)
        loader = [datasource, token, session](QString path) { return datasource->downloadContent(token, session, path); };
    else
        loader = [](QString) { return emptyGalleryBytes(); };
    PublicImageGalleryScreen::Downloader downloader;
    if (effectiveRights(ready.metadata).download) {
        PublicFolderCubit* cubit = &m_cubit;
        downloader = [cubit](QString name, QString path) { return cubit->downloadFile(name, path); };
    }
    auto* gallery = new PublicImageGalleryScreen(images, start, loader, downloader, m_pages);
    connect(gallery, &PublicImageGalleryScreen::closed, this, &PublicFolderView::closeFile);
    closeFile();
    m_pages->addWidget(gallery);
    m_pages->setCurrentWidget(gallery);
    // The gallery's bar holds its way back: the page's own arrow above it would be a
    // second one, doing the same. It comes back with the gallery's going, however it goes.
    if (PushedPage* host = PushedPage::of(this))
        host->hideBackBarWhile(gallery);
    gallery->setFocus();
}

bool PublicFolderView::isFileOpen() const
{
    return m_pages->count() > 1;
}

void PublicFolderView::closeFile()
{
    QWidget* focused = QApplication::focusWidget();
    bool focusInFile = false;
    while (m_pages->count() > 1) {
        QWidget* file = m_pages->widget(1);
        focusInFile = focusInFile || (focused && (focused == file || file->isAncestorOf(focused)));
        m_pages->removeWidget(file);
        file->deleteLater();
    }
    m_pages->setCurrentIndex(0);
    if (PushedPage* host = PushedPage::of(this))
        host->setBackBarShown(true);
    // The file or gallery held the focus: the listing takes it back, on the row it was
    // opened from, so the keys go on from there rather than from whatever the focus chain
    // reached as the file went (the search field). The key that closed the file is not
    // over yet and may still move the focus: the listing takes it again once it is.
    focused = QApplication::focusWidget();
    if (focusInFile || !focused || !isAncestorOf(focused) || !focused->isVisible()) {
        QWidget* listing = m_gridMode ? static_cast<QWidget*>(m_grid) : static_cast<QWidget*>(m_table);
        listing->setFocus(Qt::OtherFocusReason);
        QTimer::singleShot(0, listing, [this, listing] {
            if (!isFileOpen() && listing->isVisible())
                listing->setFocus(Qt::OtherFocusReason);
        });
    }
}

} // namespace korvane
