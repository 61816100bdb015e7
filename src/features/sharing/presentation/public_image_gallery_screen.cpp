/*
 * Shows a folder's pictures one at a time, with a bar for the name, the position and, when a
 * downloader is given, the download. When the pager makes a page, load fetches its bytes and keeps
 * them in m_fetched; decodeShown then decodes only the page in front, and decode replaces the
 * waiting label with a viewer. A change of page updates the header and calls decodeShown again.
 * m_decoding marks pictures being decoded, so none is decoded twice at once, and m_shown tells a
 * running decoder which page is in front.
 */
#include "features/sharing/presentation/public_image_gallery_screen.h"

#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "design_system/support/app_icon.h"
#include "design_system/toast/app_snackbar.h"
#include "features/sharing/presentation/gallery_pager.h"
#include "features/sharing/presentation/image_viewer.h"
#include "features/sharing/presentation/share_visuals.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace korvane {

// Brings an index into the range of the pictures: with 3 of them, 5 becomes 2 and -1 becomes 0. An
// empty list gives 0 by a separate path, since qBound needs its upper bound not to be below the
// lower one.
int clampGalleryIndex(int index, qsizetype count)
{
    if (count <= 0)
        return 0;
    return qBound(0, index, int(count) - 1);
}

PublicImageGalleryScreen::PublicImageGalleryScreen(
    QList<PublicGalleryImage> images, int start, Loader loader, Downloader downloader, QWidget* parent)
    : QWidget(parent)
    , m_images(std::move(images))
    , m_loader(std::move(loader))
    , m_downloader(std::move(downloader))
    , m_title(new ShareElidedLabel(QString(), TextLevel::titleMedium, TextTone::standard, 1, this))
    , m_counter(new QLabel(this))
    , m_bar(new QWidget(this))
    , m_pager(new GalleryPager(int(m_images.size()), start, [this](int index) { return makePage(index); }, this))
    , m_shown(std::make_shared<std::atomic_int>(m_pager->current()))
{
    setObjectName(QStringLiteral("public-gallery"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_bar->setObjectName(QStringLiteral("public-gallery-bar"));
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(12, 8, 16, 8);
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("public-gallery-back"));
    back->setAutoRaise(true);
    back->setToolTip(QStringLiteral("Retour"));
    back->setIcon(AppIcon::icon(AppIconGlyph::ArrowBack, 20, palette().color(QPalette::WindowText)));
    connect(back, &QToolButton::clicked, this, &PublicImageGalleryScreen::closed);
    bar->addWidget(back);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    bar->addWidget(m_title, 1);
    m_counter->setObjectName(QStringLiteral("public-gallery-counter"));
    m_counter->setForegroundRole(QPalette::PlaceholderText);
    bar->addWidget(m_counter);
    // The folder view passes an empty downloader when the link does not allow downloads. No button
    // is made then, so download() is not started with nothing to call.
    if (m_downloader) {
        auto* save = new QToolButton(this);
        save->setObjectName(QStringLiteral("public-gallery-download"));
        save->setAutoRaise(true);
        save->setToolTip(QStringLiteral("Télécharger"));
        save->setIcon(AppIcon::icon(AppIconGlyph::Download, 20, palette().color(QPalette::Highlight)));
        connect(save, &QToolButton::clicked, this,
            [this] { fireAndForget(download(), QStringLiteral("téléchargement de la galerie")); });
        bar->addWidget(save);
    }
    column->addWidget(m_bar);
    column->addWidget(m_pager, 1);
    connect(m_pager, &GalleryPager::currentChanged, this, &PublicImageGalleryScreen::showHeader);
    connect(m_pager, &GalleryPager::currentChanged, this, &PublicImageGalleryScreen::decodeShown);
    // Connected before placePages() runs at the end, so that pages made by that call are fetched
    // too.
    connect(m_pager, &GalleryPager::pageMade, this,
        [this](int index) { fireAndForget(load(index), QStringLiteral("image de la galerie")); });
    // Leaving stops the slide at once rather than when the screen is finally deleted.
    connect(this, &PublicImageGalleryScreen::closed, m_pager, &GalleryPager::finishSlide);
    showHeader(m_pager->current());
    m_pager->placePages();
}

QString PublicImageGalleryScreen::counterText() const
{
    // Positions are counted from 1 for the reader: index 0 of 3 pictures gives "1 / 3", and an
    // empty gallery "0 / 0".
    return QStringLiteral("%1 / %2").arg(m_images.isEmpty() ? 0 : m_index + 1).arg(m_images.size());
}

// Only moves the pager. The title, the counter and m_index follow through its currentChanged
// signal, so they are not set here.
void PublicImageGalleryScreen::goTo(int index)
{
    m_pager->slideTo(index);
}

void PublicImageGalleryScreen::showHeader(int index)
{
    if (m_images.isEmpty())
        return;
    m_index = clampGalleryIndex(index, m_images.size());
    // Cut with "…" at the bar's width, whole in the tooltip.
    m_title->setFullText(m_images.at(m_index).name);
    m_counter->setText(counterText());
}

// Every page starts as the same label, whatever its index. It stays until load replaces it with an
// error or decode with the picture.
QWidget* PublicImageGalleryScreen::makePage(int index)
{
    Q_UNUSED(index);
    auto* waiting = new QLabel(QStringLiteral("Chargement…"));
    waiting->setAlignment(Qt::AlignCenter);
    return waiting;
}

void PublicImageGalleryScreen::keyPressEvent(QKeyEvent* event)
{
    // Alt+Left and Alt+Right are the window's back and forward, not a step in the pictures.
    if (event->modifiers() & Qt::AltModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Right) {
        // At the last picture the key does nothing but is still accepted, so it does not go on to
        // a parent widget. Left does the same at the first one.
        if (m_index + 1 < m_images.size())
            goTo(m_index + 1);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Left) {
        if (m_index > 0)
            goTo(m_index - 1);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // The folder view answers this signal by removing the gallery with deleteLater, not an
        // immediate delete, so the event can still be accepted afterwards.
        Q_EMIT closed();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The decoder is copied when a decoding starts, so a change applies to later ones only. An empty
// decoder means ImageViewer::decode.
void PublicImageGalleryScreen::setDecoder(ImageViewer::Decoder decoder)
{
    m_decoder = std::move(decoder);
}

QCoro::Task<> PublicImageGalleryScreen::load(int index)
{
    const LifetimeGuard::Watch alive = m_alive.watch();
    QByteArray bytes;
    try {
        const QString path = m_images.at(index).path;
        QCoro::Task<QByteArray> fetching = m_loader(path);
        const QByteArray received = co_await std::move(fetching);
        bytes = received;
    } catch (...) {
        // A failed fetch is treated like an empty answer: both lead to the error page below.
        bytes.clear();
    }
    // The screen may have been closed during the fetch; its pager and maps must not be touched
    // then.
    if (!alive)
        co_return;
    if (bytes.isEmpty()) {
        auto* broken = new QLabel(QStringLiteral("Impossible de charger l'image."));
        broken->setObjectName(QStringLiteral("public-gallery-error"));
        broken->setAlignment(Qt::AlignCenter);
        m_pager->replacePage(index, broken);
        co_return;
    }
    // The bytes are kept even when another page is in front. decodeShown picks them up at once if
    // this page is current, or later when the visitor reaches it.
    m_fetched.insert(index, bytes);
    decodeShown();
}

void PublicImageGalleryScreen::decodeShown()
{
    const int index = m_pager->current();
    // Published before the early return, so that a decoder waiting for a page already left sees
    // the change even when there is nothing to decode here.
    m_shown->store(index);
    if (m_decoding.contains(index) || !m_fetched.contains(index))
        return;
    // Taking the bytes out of m_fetched hands them to decode, which puts them back if the page is
    // left before the end. Once a picture is shown they are gone, so coming back to it does not
    // decode it again.
    fireAndForget(decode(index, m_fetched.take(index)), QStringLiteral("image de la galerie"));
}

QCoro::Task<> PublicImageGalleryScreen::decode(int index, QByteArray bytes)
{
    m_decoding.insert(index);
    auto skipped = std::make_shared<std::atomic_bool>(false);
    // Captures shared state rather than the screen, so it can still run after the screen is
    // destroyed. If the page is no longer in front when its turn comes, it skips the costly work
    // and records that, since a null image alone could also mean a failed decoding.
    ImageViewer::Decoder decoder = [chosen = m_decoder, shown = m_shown, skipped, index](const QByteArray& picture) {
        if (shown->load() != index) {
            skipped->store(true);
            return QImage();
        }
        return chosen ? chosen(picture) : ImageViewer::decode(picture);
    };
    const LifetimeGuard::Watch alive = m_alive.watch();
    QCoro::Task<QImage> decoding = ImageViewer::decodeBeside(bytes, std::move(decoder));
    QImage image = co_await std::move(decoding);
    if (!alive)
        co_return;
    // Must come before decodeShown() below, which ignores an index still marked as being decoded.
    m_decoding.remove(index);
    // Both tests are needed. If the visitor goes from picture 2 to 3 and back while 2 waits, its
    // decoder may have skipped although 2 is current again; decodeShown then starts it anew. If
    // the visitor is still on 3, the result is dropped and only the bytes are kept.
    if (skipped->load() || index != m_pager->current()) {
        // Left behind: the picture waits, decoded again if it comes back (perhaps already).
        image = QImage();
        m_fetched.insert(index, bytes);
        decodeShown();
        co_return;
    }
    m_pager->replacePage(index, new ImageViewer(std::move(image)));
}

QCoro::Task<> PublicImageGalleryScreen::download()
{
    const QPointer<PublicImageGalleryScreen> self(this);
    // A copy taken before the wait, so moving to another picture meanwhile does not change what is
    // downloaded.
    const PublicGalleryImage image = m_images.value(m_index);
    bool failed = false;
    try {
        const QString stored = co_await m_downloader(image.name, image.path);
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

} // namespace korvane

#include "moc_public_image_gallery_screen.cpp"
