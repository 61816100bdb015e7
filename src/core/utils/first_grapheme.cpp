/*
 * Cuts a text after its first grapheme, found with Qt's boundary finder.
 */
#include "core/utils/first_grapheme.h"

#include <QTextBoundaryFinder>

namespace korvane {

QString firstGrapheme(const QString& text)
{
    if (text.isEmpty())
        return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // An e followed by U+0301 ends at 2, so both units stay. Without a boundary (-1) the whole
    // text is kept.
    return text.left(end > 0 ? end : text.size());
}

} // namespace korvane
