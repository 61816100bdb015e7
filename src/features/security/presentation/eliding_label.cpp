#include "features/security/presentation/eliding_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace korvane {

ElidingLabel::ElidingLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void ElidingLabel::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize ElidingLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    // One pixel more, as the advance is rounded down and the whole text must fit.
    return { metrics.horizontalAdvance(m_text) + 1, metrics.height() };
}

QSize ElidingLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(QStringLiteral("...")), metrics.height() };
}

void ElidingLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A style applied after construction changes the width the text needs.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void ElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, width());
    // drawText with a plain string never interprets markup.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace korvane

#include "moc_eliding_label.cpp"
