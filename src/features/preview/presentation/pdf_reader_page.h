#pragma once

#include "features/files/domain/document_placeholder_kind.h"
#include "features/preview/presentation/preview_page_dependencies.h"
#include "features/preview/presentation/viewer_page.h"

#include <optional>

class QLabel;
class QStackedLayout;

namespace korvane {

class PdfPageCache;
class PdfPageView;

// A document read page by page as the service renders it (no renderer on this side):
// a counter "3 / 12", one page at a time turned with the arrow keys, Page Up / Page
// Down or the buttons below, each page zoomable up to 5 times; the neighbours of the
// shown page are fetched ahead. The empty page of a new office document is drawn as a
// blank document of its kind.
class PdfReaderPage : public ViewerPage {
    Q_OBJECT
public:
    PdfReaderPage(PreviewPageDependencies deps, DriveItem item, QWidget* parent = nullptr);
    ~PdfReaderPage() override;

    static PdfReaderPage* open(QWidget* context, PreviewPageDependencies deps, DriveItem item);

    int currentIndex() const { return m_current; }
    QString counterText() const;
    // Turns to a page in range; refused while the shown page is zoomed in.
    bool showPage(int index);
    PdfPageCache& cache() const { return *m_cache; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void renderCount();
    void updateCounter();

    DriveItem m_item;
    std::optional<DocumentPlaceholderKind> m_placeholder;
    PdfPageCache* m_cache;
    QLabel* m_counter;
    QWidget* m_contentHost;
    QWidget* m_content = nullptr;
    PdfPageView* m_pageView = nullptr;
    QWidget* m_previous = nullptr;
    QWidget* m_next = nullptr;
    int m_current = 0;
};

} // namespace korvane
