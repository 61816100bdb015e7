/*
 * Builds a model from the inputs, makes a widget for each leading and trailing segment, and hands
 * both lists to a new bar created under the given parent.
 */
#include "preview_support/preview_status_bar.h"

#include "design_system/color/color_scheme.h"
#include "design_system/desktop/status_bar_segment.h"
#include "design_system/theme/app_theme.h"
#include "features/files/presentation/files_desktop_status_bar.h"

#include <QList>

namespace korvane::preview {

DesktopStatusBar* statusBar(const FilesStatusBarInputs& inputs, QWidget* parent)
{
    const FilesStatusBarModel model = FilesStatusBarModel::build(inputs);
    // Looked up once from the parent, so the segments on both sides are made with the same scheme.
    const ColorScheme colors = AppTheme::of(parent).colors();
    auto* bar = new DesktopStatusBar(FilesDesktopStatusBar::kMinimumWindowWidth, parent);
    QList<QWidget*> leading;
    for (const FilesStatusSegment& spec : model.leading)
        leading.append(FilesDesktopStatusBar::makeSegment(spec, colors));
    QList<QWidget*> trailing;
    for (const FilesStatusSegment& spec : model.trailing)
        trailing.append(FilesDesktopStatusBar::makeSegment(spec, colors));
    bar->setSegments(leading, trailing);
    return bar;
}

} // namespace korvane::preview
