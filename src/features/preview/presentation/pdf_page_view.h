#pragma once

#include "features/files/domain/document_placeholder_kind.h"

#include <QWidget>
#include <optional>

namespace korvane {

class PdfPageCache;
class ZoomableView;

// One page of the reader: a progress ring while it is fetched, the page in a white box
// with a shadow, zoomable, once it is there (or the painted blank document), and
// "Page indisponible" with "Réessayer" when it failed.
class PdfPageView : public QWidget {
    Q_OBJECT
public:
    PdfPageView(PdfPageCache& cache, int index, std::optional<DocumentPlaceholderKind> placeholder,
        QWidget* parent = nullptr);

    int index() const { return m_index; }
    bool isZoomed() const { return m_zoomed; }

Q_SIGNALS:
    void zoomedChanged(bool zoomed);

private:
    void load();
    void showCurrent();
    void setContent(QWidget* content);

    PdfPageCache& m_cache;
    int m_index;
    std::optional<DocumentPlaceholderKind> m_placeholder;
    QWidget* m_content = nullptr;
    bool m_zoomed = false;
    bool m_failed = false;
};

} // namespace korvane
