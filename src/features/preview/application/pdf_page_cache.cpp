/*
 * Fetches a document's page count and page images, holding a bounded number of images in memory.
 * page() answers from the store or starts a detached fetchPage(), which stores the result through
 * putPage() before it signals, so a listener can call page() again at once. prefetch() does
 * nothing until the count has arrived, while page() works without it. Both coroutines check a
 * QPointer after waiting, since the cache may be deleted meanwhile.
 */
#include "features/preview/application/pdf_page_cache.h"

#include "core/common/fire_and_forget.h"
#include "features/files/data/preview_remote_datasource.h"

#include <QPointer>

namespace korvane {

PdfPageCache::PdfPageCache(
    PreviewRemoteDatasource& datasource, DriveItem item, BlankTest blankTest, QObject* parent)
    : QObject(parent)
    , m_datasource(datasource)
    , m_item(std::move(item))
    , m_blankTest(std::move(blankTest))
{
}

QString PdfPageCache::contentIdentity(const DriveItem& item)
{
    if (item.contentHash && !item.contentHash->isEmpty())
        return *item.contentHash;
    return QLatin1Char('v') + QString::number(item.currentVersion);
}

void PdfPageCache::loadPageCount()
{
    m_count.reset();
    m_countFailure.reset();
    Q_EMIT countChanged();
    fireAndForget(fetchCount(), QStringLiteral("pdf page count"));
}

QCoro::Task<> PdfPageCache::fetchCount()
{
    const QPointer<PdfPageCache> self(this);
    // Each run takes a number: if loadPageCount() is called twice, the answer of run 1 is dropped
    // once run 2 has begun.
    const int run = ++m_countRun;
    std::optional<int> count;
    std::optional<Failure> failure;
    try {
        const int fetched = co_await m_datasource.fetchPdfPageCount(m_item.driveId, m_item.id);
        count = fetched;
    } catch (const Failure& error) {
        failure = error;
    }
    if (!self || run != m_countRun)
        co_return;
    m_count = count;
    m_countFailure = failure;
    Q_EMIT countChanged();
    // In a document of one page the range check in prefetch() refuses index 1, so nothing is
    // asked.
    if (m_count)
        prefetch(1);
}

std::optional<PdfRenderedPage> PdfPageCache::page(int index)
{
    const auto held = m_pages.constFind(index);
    if (held != m_pages.constEnd())
        return *held;
    if (!m_inFlight.contains(index)) {
        m_inFlight.insert(index);
        fireAndForget(fetchPage(index), QStringLiteral("pdf page"));
    }
    return std::nullopt;
}

void PdfPageCache::prefetch(int index)
{
    if (!m_count || index < 0 || index >= *m_count || m_pages.contains(index))
        return;
    page(index);
}

void PdfPageCache::setCurrentIndex(int index)
{
    m_current = index;
    // At index 0 the second call asks for -1, which prefetch() ignores, as it does the index after
    // the last page.
    prefetch(index + 1);
    prefetch(index - 1);
}

QCoro::Task<> PdfPageCache::fetchPage(int index)
{
    const QPointer<PdfPageCache> self(this);
    const QString version = contentIdentity(m_item);
    std::optional<PdfRenderedPage> rendered;
    try {
        QByteArray bytes = co_await m_datasource.fetchPdfPageBytes(m_item.driveId, m_item.id, index, version);
        if (!self)
            co_return;
        bool blank = false;
        if (m_blankTest) {
            // Copied into the coroutine, because the member goes away with the cache while the
            // test may still be running.
            const BlankTest test = m_blankTest;
            blank = co_await test(bytes);
        }
        rendered = PdfRenderedPage { blank, std::move(bytes) };
    } catch (const Failure&) {
        rendered.reset();
    }
    if (!self)
        co_return;
    // Cleared on a failure too, otherwise page() would take the request as still running and never
    // retry.
    m_inFlight.remove(index);
    if (!rendered) {
        Q_EMIT pageFailed(index);
        co_return;
    }
    putPage(index, std::move(*rendered));
    Q_EMIT pageLoaded(index);
}

void PdfPageCache::putPage(int index, PdfRenderedPage page)
{
    m_pages.insert(index, std::move(page));
    // Keeps the index in the list only once, in step with the stored pages. Storing a 25th page
    // drops the one stored longest ago; reading a page does not renew it.
    m_recency.removeAll(index);
    m_recency.append(index);
    while (m_recency.size() > kMaxCachedPages)
        m_pages.remove(m_recency.takeFirst());
}

} // namespace korvane

#include "moc_pdf_page_cache.cpp"
