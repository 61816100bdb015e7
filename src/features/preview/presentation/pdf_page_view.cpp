/*
 * Draws one page of a document from what a shared page cache holds, and swaps its content widget
 * whenever that changes. Everything goes through showCurrent, which picks one of three faces in a
 * fixed order: failure, then waiting, then the zoomable page. The cache's signals, filtered by
 * page index, and the retry button all lead back to it. The zoomed flag is reported outwards so
 * that the reader can hold the page still while it is enlarged.
 */
#include "features/preview/presentation/pdf_page_view.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "features/files/presentation/blank_document_placeholder.h"
#include "features/preview/application/pdf_page_cache.h"
#include "features/preview/presentation/preview_image_decoding.h"
#include "features/preview/presentation/zoomable_view.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The painted empty page of a new document at its page's proportions, drawn as an
// image so that it zooms like a rendered page.
QImage blankPageImage(DocumentPlaceholderKind kind)
{
    // Painted at about the size it is shown, where its rules (bars of 3 to 8 px, labels
    // of 6 to 12 px) read as a page; zooming then enlarges that page.
    const QSize size = kind == DocumentPlaceholderKind::presentation ? QSize(640, 360) : QSize(420, 594);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    BlankDocumentPlaceholder::paint(painter, QRectF(QPointF(0, 0), size), kind);
    return image;
}

// The page on white with a soft shadow around it, 8 px in from the view's edges.
QImage framedPage(const QImage& page, const QColor& shadow)
{
    constexpr int kMargin = 12;
    // Room for the shadow on all four sides: a 420 by 594 page gives a 444 by 618 picture.
    QImage framed(page.size() + QSize(2 * kMargin, 2 * kMargin), QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    QColor shade = shadow.isValid() ? shadow : QColor(Qt::black);
    for (int ring = kMargin; ring > 0; --ring) {
        // The rings overlap, so their faint alphas build up towards the page: ring 12 has alpha 0,
        // ring 6 about 0.033 and ring 1 about 0.061. The 2 px added to y below drop the shadow
        // slightly under the page.
        shade.setAlphaF(0.2 * (1.0 - qreal(ring) / kMargin) / 3);
        painter.fillRect(QRect(QPoint(kMargin - ring, kMargin - ring + 2), page.size() + QSize(2 * ring, 2 * ring)),
            shade);
    }
    // White goes under the page because a page image may have transparent parts, through which the
    // shadow fills would show.
    painter.fillRect(QRect(QPoint(kMargin, kMargin), page.size()), Qt::white);
    painter.drawImage(QPoint(kMargin, kMargin), page);
    return framed;
}

} // namespace

PdfPageView::PdfPageView(
    PdfPageCache& cache, int index, std::optional<DocumentPlaceholderKind> placeholder, QWidget* parent)
    : QWidget(parent)
    , m_cache(cache)
    , m_index(index)
    , m_placeholder(placeholder)
{
    setObjectName(QStringLiteral("pdf-page-") + QString::number(index));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The cache serves several pages, so signals for other indexes are ignored. Connected before
    // load() so that no answer is missed.
    connect(&m_cache, &PdfPageCache::pageLoaded, this, [this](int loaded) {
        if (loaded == m_index)
            showCurrent();
    });
    connect(&m_cache, &PdfPageCache::pageFailed, this, [this](int failed) {
        if (failed == m_index) {
            m_failed = true;
            showCurrent();
        }
    });
    load();
}

void PdfPageView::load()
{
    m_failed = false;
    showCurrent();
}

void PdfPageView::setContent(QWidget* content)
{
    // Deferred deletion is needed: the retry button sits inside the content it replaces, and its
    // click handler is still running here.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    layout()->addWidget(content);
}

void PdfPageView::showCurrent()
{
    if (m_failed) {
        auto* column = new QWidget(this);
        column->setObjectName(QStringLiteral("pdfPageFailed"));
        auto* layout = new QVBoxLayout(column);
        layout->addStretch();
        auto* icon = new QLabel(column);
        icon->setPixmap(AppIcon::pixmap(AppIconGlyph::Image, 32, AppTheme::of(this).colors().outline));
        layout->addWidget(icon, 0, Qt::AlignHCenter);
        layout->addSpacing(12);
        layout->addWidget(
            new TextLabel(QStringLiteral("Page indisponible"), TextLevel::bodyMedium, TextTone::muted, column), 0,
            Qt::AlignHCenter);
        layout->addSpacing(12);
        auto* retry = new AppButton(QStringLiteral("Réessayer"), AppButtonVariant::Secondary, column);
        retry->setObjectName(QStringLiteral("pdfPageRetry"));
        connect(retry, &QAbstractButton::clicked, this, [this] {
            m_failed = false;
            showCurrent();
        });
        layout->addWidget(retry, 0, Qt::AlignHCenter);
        layout->addStretch();
        setContent(column);
        return;
    }
    const std::optional<PdfRenderedPage> page = m_cache.page(m_index);
    if (!page) {
        auto* host = new QWidget(this);
        host->setObjectName(QStringLiteral("pdfPageLoading"));
        auto* layout = new QVBoxLayout(host);
        layout->addStretch();
        layout->addWidget(new ProgressRing(32, host), 0, Qt::AlignHCenter);
        layout->addStretch();
        setContent(host);
        return;
    }
    // The painted page stands in when the cache marks the page blank and the document has a
    // placeholder kind; otherwise the bytes are decoded.
    QImage image;
    if (page->blank && m_placeholder)
        image = blankPageImage(*m_placeholder);
    else
        image = decodePreviewImage(page->bytes);
    // Bytes that do not decode count as a failed page. The second call takes the failure branch
    // and returns, so the recursion is one level deep.
    if (image.isNull()) {
        m_failed = true;
        showCurrent();
        return;
    }
    auto* view = new ZoomableView(this);
    view->setObjectName(page->blank && m_placeholder ? QStringLiteral("pdfPagePlaceholder") : QStringLiteral("pdfPageImage"));
    view->setMaxZoom(5);
    view->setImage(framedPage(image, AppTheme::of(this).colors().shadow));
    connect(view, &ZoomableView::zoomChanged, this, [this](qreal zoom) {
        // The 5 % margin keeps tiny zoom changes from counting: 1.04 is still unzoomed, 1.06 is
        // zoomed. The signal goes out when the answer flips, not on each zoom step.
        const bool zoomed = zoom > 1.05;
        if (zoomed == m_zoomed)
            return;
        m_zoomed = zoomed;
        Q_EMIT zoomedChanged(zoomed);
    });
    setContent(view);
}

} // namespace korvane

#include "moc_pdf_page_view.cpp"
