/*
 * Picks one child widget for a shared file and swaps it as things move on: a download card, a
 * spinner, the content or an error view. The constructor settles the kind, then either shows a
 * card at once or puts up the spinner and starts fetch(), a detached coroutine that awaits the
 * loader and, for a picture, the decoding. The result reaches the screen through showContent(),
 * which replaces the widget held in m_content. Since the viewer may be destroyed during a wait,
 * the coroutine holds a QPointer and tests it after each one; settled() ends a fetch whose viewer
 * still exists.
 */
#include "features/sharing/presentation/public_file_viewer.h"

#include "core/common/fire_and_forget.h"
#include "design_system/color/color_scheme.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/theme/app_theme.h"
#include "features/sharing/presentation/archive_viewer.h"
#include "features/sharing/presentation/text_viewer.h"
#include "features/sharing/presentation/viewer_fallback_card.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace korvane {

namespace {

// The lists are lower case and compared exactly, hence toLower() first: "XLSX" and "xlsx" give the
// same glyph. An extension in none of them falls through to the plain file glyph.
AppIconGlyph fallbackGlyphFor(const QString& name)
{
    const QString extension = publicExtensionOf(name.toLower());
    for (const char* e : { "doc", "docx", "odt" }) {
        if (extension == QLatin1String(e))
            return AppIconGlyph::Document;
    }
    for (const char* e : { "xls", "xlsx", "ods" }) {
        if (extension == QLatin1String(e))
            return AppIconGlyph::Spreadsheet;
    }
    for (const char* e : { "ppt", "pptx", "odp" }) {
        if (extension == QLatin1String(e))
            return AppIconGlyph::Presentation;
    }
    for (const char* e : { "zip", "rar", "7z", "gz", "tar" }) {
        if (extension == QLatin1String(e))
            return AppIconGlyph::FolderZip;
    }
    return AppIconGlyph::File;
}

// Decides whether the loader is called at all. A kind missing here gets a card, so a new
// previewable kind must be added here as well as in showBytes() or fetch().
bool kindShowsBytes(PublicViewerKind kind)
{
    return kind == PublicViewerKind::image || kind == PublicViewerKind::text || kind == PublicViewerKind::markdown
        || kind == PublicViewerKind::archive;
}

QWidget* centredSpinner(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->addStretch(1);
    auto* ring = new ProgressRing(32, box);
    ring->setObjectName(QStringLiteral("viewer-spinner"));
    layout->addWidget(ring, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

} // namespace

PublicFileViewer::PublicFileViewer(const QString& name, const std::optional<QString>& mimeType,
    std::optional<qint64> sizeBytes, PublicBytesLoader loader, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_kind(resolvePublicViewerKind(name, mimeType))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("public-file-viewer"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (!kindShowsBytes(m_kind)) {
        showContent(cardFor(m_kind));
        return;
    }
    // The cap is 20 * 1024 * 1024 = 20971520 bytes, and a file of exactly that size is still
    // fetched. An unknown size passes too, since there is nothing to compare.
    if (sizeBytes && *sizeBytes > kPreviewCap) {
        showContent(new ViewerFallbackCard(fallbackGlyphFor(name),
            QStringLiteral("Fichier trop volumineux pour l'aperçu — téléchargez le fichier."), name, this));
        return;
    }
    // The spinner goes in before fetch() starts: a loader that finishes without suspending would
    // otherwise have its result replaced by the spinner.
    showContent(centredSpinner(this));
    fireAndForget(fetch(QPointer<PublicFileViewer>(this), std::move(loader)), QStringLiteral("apercu du partage"));
}

QWidget* PublicFileViewer::cardFor(PublicViewerKind kind)
{
    switch (kind) {
    case PublicViewerKind::pdf:
        return new ViewerFallbackCard(
            AppIconGlyph::Pdf, QStringLiteral("Ouvrez ou téléchargez le fichier pour lire le PDF."), {}, this);
    case PublicViewerKind::video:
        return new ViewerFallbackCard(
            AppIconGlyph::Video, QStringLiteral("Téléchargez le fichier pour lire la vidéo."), {}, this);
    case PublicViewerKind::audio:
        return new ViewerFallbackCard(
            AppIconGlyph::Audio, QStringLiteral("Téléchargez le fichier pour écouter l'audio."), {}, this);
    default:
        break;
    }
    return new ViewerFallbackCard(
        fallbackGlyphFor(m_name), QStringLiteral("Aperçu indisponible — téléchargez le fichier."), m_name, this);
}

// Static and taking its arguments by value, so the coroutine frame owns the pointer and the loader
// however long the wait lasts, and does not rely on a raw this.
QCoro::Task<> PublicFileViewer::fetch(QPointer<PublicFileViewer> viewer, PublicBytesLoader loader)
{
    // Stays unset when the loader throws. An unset value and an empty array both lead to
    // showError().
    std::optional<QByteArray> bytes;
    try {
        QByteArray fetched = co_await loader();
        bytes = std::move(fetched);
    } catch (...) {
        // Any failure shows the same error view; nothing is retried.
    }
    if (!viewer)
        co_return;
    if (!bytes || bytes->isEmpty()) {
        viewer->showError();
    } else if (viewer->m_kind == PublicViewerKind::image) {
        QCoro::Task<QImage> decoding = ImageViewer::decodeBeside(*bytes, viewer->m_decoder);
        // The spinner stays while the picture decodes; the bytes go with the decoding.
        bytes.reset();
        QImage image = co_await std::move(decoding);
        // A second wait has just ended, so the earlier test of the pointer no longer proves
        // anything.
        if (!viewer)
            co_return;
        viewer->showContent(new ImageViewer(std::move(image), viewer));
    } else {
        viewer->showBytes(*bytes);
    }
    Q_EMIT viewer->settled();
}

void PublicFileViewer::setDecoder(ImageViewer::Decoder decoder)
{
    // Read when the decoding starts; a decoder set after that has no effect on the picture.
    m_decoder = std::move(decoder);
}

void PublicFileViewer::showContent(QWidget* content)
{
    // The old widget is released on return to the event loop rather than in the middle of the
    // current call. On the first call m_content is null and there is nothing to replace.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_layout->addWidget(content, 1);
}

void PublicFileViewer::showBytes(const QByteArray& bytes)
{
    switch (m_kind) {
    case PublicViewerKind::text:
    case PublicViewerKind::markdown:
        // fromUtf8() puts replacement characters where the bytes are not valid UTF-8, so such a
        // file still shows as text.
        showContent(new TextViewer(QString::fromUtf8(bytes), m_kind == PublicViewerKind::markdown, this));
        break;
    case PublicViewerKind::archive:
        showContent(new ArchiveViewer(bytes, m_name, this));
        break;
    default:
        showContent(cardFor(m_kind));
        break;
    }
}

void PublicFileViewer::showError()
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("viewer-error"));
    auto* layout = new QVBoxLayout(box);
    layout->addStretch(1);
    const QColor error = AppTheme::of(this).colors().error;
    auto* icon = new QLabel(box);
    // Drawn for the screen's pixel ratio: at 2.0 a 48-unit icon needs 96 pixels a side to stay
    // sharp.
    icon->setPixmap(AppIcon::pixmap(AppIconGlyph::ErrorOutline, 48, error, devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = new TextLabel(
        QStringLiteral("Impossible de charger l'apercu du fichier."), TextLevel::bodyMedium, TextTone::muted, box);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch(1);
    showContent(box);
}

} // namespace korvane

#include "moc_public_file_viewer.cpp"
