#pragma once

#include "features/preview/presentation/preview_page_dependencies.h"
#include "features/preview/presentation/viewer_page.h"

#include <QCoroTask>

namespace korvane {

// A small text file shown as it is: plain text in a monospace, selectable, read-only
// view; a file longer than the viewer lays out shows its beginning under a banner.
// Markup (HTML, Markdown) is shown as its source, never interpreted.
class TextViewerPage : public ViewerPage {
    Q_OBJECT
public:
    TextViewerPage(PreviewPageDependencies deps, DriveItem item, QWidget* parent = nullptr);

    static TextViewerPage* open(QWidget* context, PreviewPageDependencies deps, DriveItem item);

    static inline const QString kTruncatedBanner = QStringLiteral(
        "Fichier volumineux : affichage partiel. Ouvrez-le avec une application externe pour le contenu integral.");

    void reload();

private:
    QCoro::Task<> load();
    void setContent(QWidget* content);

    PreviewPageDependencies m_deps;
    DriveItem m_item;
    QWidget* m_contentHost;
    QWidget* m_content = nullptr;
    int m_run = 0;
};

} // namespace korvane
