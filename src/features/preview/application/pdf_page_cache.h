#pragma once

#include "shared_models/drive_item.h"
#include "shared_models/failure.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

namespace korvane {

class PreviewRemoteDatasource;

// One page of a document as the service renders it; blank when it is the plain white
// page of an empty office document.
struct PdfRenderedPage {
    bool blank = false;
    QByteArray bytes;
    bool operator==(const PdfRenderedPage&) const = default;
};

// The pages of one document, fetched from the service as images: a page is asked once
// while its request runs, kept once it arrived, and at most 24 are kept (the least
// recently stored go first, and are asked again when shown again). A failed page leaves
// no trace, so asking again retries. The count of pages comes first.
class PdfPageCache : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxCachedPages = 24;
    // Whether rendered bytes are a blank page; none for documents that have no blank
    // placeholder (a PDF's white page is its content).
    using BlankTest = std::function<QCoro::Task<bool>(QByteArray bytes)>;

    PdfPageCache(PreviewRemoteDatasource& datasource, DriveItem item, BlankTest blankTest = {},
        QObject* parent = nullptr);

    // The text that changes with the content: the content hash, else "v" and the version.
    static QString contentIdentity(const DriveItem& item);

    // Asks the count again (clearing a failure); countChanged() tells the outcome.
    void loadPageCount();
    std::optional<int> pageCount() const { return m_count; }
    const std::optional<Failure>& countFailure() const { return m_countFailure; }

    // The page when it is held; otherwise starts its request (unless one runs) and
    // pageLoaded() or pageFailed() follows.
    std::optional<PdfRenderedPage> page(int index);
    bool isLoading(int index) const { return m_inFlight.contains(index); }
    // Asks a page in advance when it is in range and not held; nothing else.
    void prefetch(int index);
    // The page now shown: its neighbours are asked ahead, the next one first.
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    QList<int> cachedIndexes() const { return m_recency; }

Q_SIGNALS:
    void countChanged();
    void pageLoaded(int index);
    void pageFailed(int index);

private:
    QCoro::Task<> fetchCount();
    QCoro::Task<> fetchPage(int index);
    void putPage(int index, PdfRenderedPage page);

    PreviewRemoteDatasource& m_datasource;
    DriveItem m_item;
    BlankTest m_blankTest;
    std::optional<int> m_count;
    std::optional<Failure> m_countFailure;
    int m_current = 0;
    QHash<int, PdfRenderedPage> m_pages;
    QList<int> m_recency;
    QSet<int> m_inFlight;
    int m_countRun = 0;
};

} // namespace korvane
