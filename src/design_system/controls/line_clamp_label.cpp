/*
 * Breaks the text into lines itself and gives the label a string with the line ends already in it.
 * linesAt() does the breaking for both sides: heightForWidth() counts its lines and clamp() shows
 * them, so the height asked for fits what is drawn. Its result depends on the full text, the width
 * and the font, and a change of any of them runs clamp() again.
 */
#include "design_system/controls/line_clamp_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace korvane {

// A limit below 1 becomes 1: linesAt() cuts at index limit - 1, which a lower limit would never
// reach, leaving the text whole.
LineClampLabel::LineClampLabel(int maxLines, QWidget* parent)
    : QLabel(parent)
    , m_maxLines(std::max(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    // The lines are made here, so that the last one can end in "…".
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void LineClampLabel::setFullText(const QString& text)
{
    if (text == m_full && !this->text().isEmpty())
        return;
    m_full = text;
    setAccessibleName(text);
    clamp();
    updateGeometry();
}

QStringList LineClampLabel::linesAt(int textWidth, bool* cut) const
{
    if (cut)
        *cut = false;
    QString text = m_full;
    // QTextLayout breaks at a line separator, not at a newline. One character replaces one, so
    // line offsets stay valid in text.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFontMetrics metrics(font());
    // The label may have no width yet, or less than its margins.
    const int width = std::max(1, textWidth);
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == m_maxLines - 1) {
            // The last line takes what is left, cut to the width.
            QString rest = text.mid(line.textStart());
            rest = rest.replace(QChar::LineSeparator, QLatin1Char(' ')).trimmed();
            QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
            const bool shortened = elided != rest;
            if (cut)
                *cut = shortened;
            // Cut after a word, the "…" follows it without the space the cut left.
            if (shortened && elided.endsWith(QChar(0x2026))) {
                elided.chop(1);
                while (!elided.isEmpty() && elided.back().isSpace())
                    elided.chop(1);
                elided.append(QChar(0x2026));
            }
            lines.append(elided);
            break;
        }
        QString shown = text.mid(line.textStart(), line.textLength());
        // A line's length includes the space or separator it broke at; left in, a separator would
        // add a second break once clamp() joins the lines.
        while (!shown.isEmpty() && (shown.back() == QChar::LineSeparator || shown.back().isSpace()))
            shown.chop(1);
        lines.append(shown);
    }
    layout.endLayout();
    return lines;
}

int LineClampLabel::heightOf(const QStringList& lines) const
{
    const QFontMetrics metrics(font());
    // An empty text still takes the height of one line, and minimumSizeHint() asks for just that.
    const int count = std::max<qsizetype>(1, lines.size());
    const QMargins margins = contentsMargins();
    return count * metrics.lineSpacing() + 2 * margin() + margins.top() + margins.bottom();
}

int LineClampLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    return heightOf(linesAt(width - margins.left() - margins.right() - 2 * margin()));
}

QSize LineClampLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    // The width the text would need on a single line, with its own line breaks counted as spaces.
    const int oneLine = metrics.horizontalAdvance(QString(m_full).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    const int width = oneLine + margins.left() + margins.right() + 2 * margin();
    return { width, heightForWidth(width) };
}

// As narrow as "…": the text wraps and is cut rather than widening what holds it.
QSize LineClampLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return { metrics.horizontalAdvance(QChar(0x2026)) + margins.left() + margins.right() + 2 * margin(),
        heightOf({ QString() }) };
}

void LineClampLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    clamp();
}

void LineClampLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        clamp();
        updateGeometry();
    }
}

void LineClampLabel::clamp()
{
    bool cut = false;
    const QString shown = linesAt(contentsRect().width() - 2 * margin(), &cut).join(QLatin1Char('\n'));
    // setText() makes the layout ask for sizes again, so a resize that leaves the lines as they
    // were does not call it.
    if (shown != text())
        setText(shown);
    setToolTip(cut ? m_full : QString());
}

} // namespace korvane

#include "moc_line_clamp_label.cpp"
