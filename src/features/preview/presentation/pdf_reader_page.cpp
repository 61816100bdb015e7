/*
 * Shows a paged document one page at a time over a page cache made for this reader. open() puts
 * the reader on screen and then asks the cache for the page count; each countChanged leads to
 * renderCount, which shows an error, a ring, an empty notice or the current page. Buttons and keys
 * turn pages through showPage, which replaces the page view and tells the cache the new index.
 * m_content is whatever the host shows; m_pageView points to the same widget when that is a page
 * and is null otherwise.
 */
#include "features/preview/presentation/pdf_reader_page.h"

#include "design_system/controls/app_icon_button.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "error_views/app_error_state_view.h"
#include "features/files/presentation/blank_document_placeholder.h"
#include "features/preview/application/pdf_page_cache.h"
#include "features/preview/presentation/pdf_page_view.h"
#include "features/preview/presentation/zoomable_view.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Taken by value so that the bytes live in the coroutine's frame until they are handed to the
// test.
QCoro::Task<bool> pdfReaderBlankTest(QByteArray bytes)
{
    const bool blank = co_await BlankDocumentPlaceholder::isNearUniformImageAsync(std::move(bytes));
    co_return blank;
}

} // namespace

// The title is read from item before item is moved, as base classes are initialised first. The
// cache is built from m_item and m_placeholder, so both must stay declared ahead of it. It gets
// the blank test just for a type that has a placeholder kind.
PdfReaderPage::PdfReaderPage(PreviewPageDependencies deps, DriveItem item, QWidget* parent)
    : ViewerPage(item.name, parent)
    , m_item(std::move(item))
    , m_placeholder(placeholderKindForMime(m_item.mimeType))
    , m_cache(new PdfPageCache(*deps.previews, m_item,
          m_placeholder ? PdfPageCache::BlankTest(&pdfReaderBlankTest) : PdfPageCache::BlankTest(), this))
    , m_counter(new QLabel())
    , m_contentHost(new QWidget(body()))
{
    setObjectName(QStringLiteral("pdfReaderPage"));
    m_counter->setObjectName(QStringLiteral("pdfCounter"));
    m_counter->setContentsMargins(0, 0, 8, 0);
    addTrailingWidget(m_counter);
    auto* hostLayout = new QVBoxLayout(m_contentHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout()->addWidget(m_contentHost, 1);

    auto* pager = new QWidget(body());
    pager->setObjectName(QStringLiteral("pdfPager"));
    auto* pagerLayout = new QHBoxLayout(pager);
    pagerLayout->setContentsMargins(8, 4, 8, 8);
    auto* previous = new AppIconButton(AppIconGlyph::ArrowBack, 20, pager);
    previous->setObjectName(QStringLiteral("pdfPrevious"));
    previous->setToolTip(QStringLiteral("Page précédente"));
    auto* next = new AppIconButton(AppIconGlyph::ArrowForward, 20, pager);
    next->setObjectName(QStringLiteral("pdfNext"));
    next->setToolTip(QStringLiteral("Page suivante"));
    pagerLayout->addStretch();
    pagerLayout->addWidget(previous);
    pagerLayout->addWidget(next);
    pagerLayout->addStretch();
    bodyLayout()->addWidget(pager);
    m_previous = previous;
    m_next = next;
    connect(previous, &QAbstractButton::clicked, this, [this] { showPage(m_current - 1); });
    connect(next, &QAbstractButton::clicked, this, [this] { showPage(m_current + 1); });
    // Connected before open() asks for the count, and drawn once here so that the host is filled
    // while no answer has come.
    connect(m_cache, &PdfPageCache::countChanged, this, &PdfReaderPage::renderCount);
    renderCount();
}

PdfReaderPage::~PdfReaderPage() = default;

PdfReaderPage* PdfReaderPage::open(QWidget* context, PreviewPageDependencies deps, DriveItem item)
{
    auto* page = new PdfReaderPage(std::move(deps), std::move(item));
    // Qualified because the static open of this class hides the inherited one.
    page->ViewerPage::open(context);
    page->m_cache->loadPageCount();
    return page;
}

QString PdfReaderPage::counterText() const
{
    const std::optional<int> count = m_cache->pageCount();
    if (!count || *count < 1)
        return {};
    return QString::number(m_current + 1) + QStringLiteral(" / ") + QString::number(*count);
}

void PdfReaderPage::updateCounter()
{
    m_counter->setText(counterText());
    // An unknown count is taken as 0, which disables Next and hides the pager. With 12 pages and
    // m_current at 11, 12 < 12 is false, so Next is off on the last page.
    const int count = m_cache->pageCount().value_or(0);
    m_previous->setEnabled(m_current > 0);
    m_next->setEnabled(m_current + 1 < count);
    m_previous->parentWidget()->setVisible(count > 1);
}

void PdfReaderPage::renderCount()
{
    // The page view is also m_content, so both pointers are cleared together; a stale m_pageView
    // would make showPage return early for the same index.
    if (m_content) {
        m_content->deleteLater();
        m_content = nullptr;
        m_pageView = nullptr;
    }
    QWidget* content = nullptr;
    if (const std::optional<Failure>& failure = m_cache->countFailure()) {
        auto* view = new AppErrorStateView(*failure, m_contentHost);
        view->setObjectName(QStringLiteral("pdfCountError"));
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, m_cache, &PdfPageCache::loadPageCount);
        content = view;
    } else if (!m_cache->pageCount()) {
        content = new QWidget(m_contentHost);
        content->setObjectName(QStringLiteral("pdfLoading"));
        auto* layout = new QVBoxLayout(content);
        layout->addStretch();
        layout->addWidget(new ProgressRing(36, content), 0, Qt::AlignHCenter);
        layout->addStretch();
    } else if (*m_cache->pageCount() < 1) {
        content = new EmptyState(AppIconGlyph::Pdf, QStringLiteral("Document vide"),
            QStringLiteral("Ce PDF ne contient aucune page."), nullptr, m_contentHost);
        content->setObjectName(QStringLiteral("pdfEmpty"));
    }
    if (content) {
        m_content = content;
        m_contentHost->layout()->addWidget(content);
        updateCounter();
        return;
    }
    // A reloaded count may be smaller than before: index 7 in a document that now has 5 pages
    // becomes 4. The count is at least 1 here, so the upper bound is never below 0.
    m_current = std::clamp(m_current, 0, *m_cache->pageCount() - 1);
    m_pageView = nullptr;
    showPage(m_current);
}

bool PdfReaderPage::showPage(int index)
{
    // The range is checked here, so buttons and keys may pass m_current - 1 or m_current + 1
    // without a test of their own.
    const int count = m_cache->pageCount().value_or(0);
    if (index < 0 || index >= count)
        return false;
    if (m_pageView && m_pageView->isZoomed())
        return false;
    // Asking for the page already shown succeeds and keeps its view.
    if (m_pageView && m_pageView->index() == index)
        return true;
    if (m_content)
        m_content->deleteLater();
    m_current = index;
    m_pageView = new PdfPageView(*m_cache, index, m_placeholder, m_contentHost);
    m_content = m_pageView;
    m_contentHost->layout()->addWidget(m_pageView);
    m_cache->setCurrentIndex(index);
    updateCounter();
    return true;
}

void PdfReaderPage::keyPressEvent(QKeyEvent* event)
{
    // Zoom keys reach the shown page whichever control holds the focus.
    if (auto* zoom = m_pageView ? m_pageView->findChild<ZoomableView*>() : nullptr) {
        const int key = event->key();
        if (key == Qt::Key_Plus || key == Qt::Key_Equal || key == Qt::Key_Minus || key == Qt::Key_0) {
            QCoreApplication::sendEvent(zoom, event);
            return;
        }
    }
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        showPage(m_current + 1);
        return;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        // Alt with Left or Page Up is not a page turn: it goes on to ViewerPage below.
        if (event->modifiers() != Qt::AltModifier) {
            showPage(m_current - 1);
            return;
        }
        break;
    default:
        break;
    }
    ViewerPage::keyPressEvent(event);
}

} // namespace korvane

#include "moc_pdf_reader_page.cpp"
