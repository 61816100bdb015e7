#pragma once

#include "core/common/file_name_bytes.h"

#include <QEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QSize>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace korvane {

// A name or a line of text from the service on one line, as it reads (no direction
// controls, no line breaks), cut with "…" at the label's width, again whenever its width
// or its font changes. The tooltip holds it whole, unless asked otherwise. A plain label,
// so it takes its text style as any label does (TextStyleBinding, setFont).
// It asks for the width of the whole name and gives way down to the width of "…", so a
// widget that follows it in a row stays next to the name and the name is cut first; a
// caller that wants it to take only what is left sets QSizePolicy::Ignored.
class ElidedNameLabel : public QLabel {
public:
    enum class Tip { wholeName, none };

    explicit ElidedNameLabel(const QString& name, QWidget* parent = nullptr, Tip tip = Tip::wholeName)
        : QLabel(parent)
        , m_tip(tip)
    {
        setTextFormat(Qt::PlainText);
        setName(name);
    }

    // The name as shown when whole.
    QString name() const { return m_name; }

    void setName(const QString& name)
    {
        const QString shown = displayName(name);
        if (shown == m_name && !text().isEmpty())
            return;
        m_name = shown;
        if (m_tip == Tip::wholeName)
            setToolTip(displayNameWrapping(name));
        setAccessibleName(m_name);
        elide();
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        return { wholeWidth(m_name), QLabel::sizeHint().height() };
    }

    QSize minimumSizeHint() const override
    {
        return { std::min(wholeWidth(QString(QChar(0x2026))), wholeWidth(m_name)), QLabel::minimumSizeHint().height() };
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            elide();
            updateGeometry();
        }
    }

private:
    int wholeWidth(const QString& text) const
    {
        const QMargins margins = contentsMargins();
        // One pixel more: the advance is rounded and the whole text must fit.
        return fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + 2 * margin() + 1;
    }

    void elide()
    {
        // Before the first layout the label has no width yet: it shows the name whole.
        const int room = contentsRect().width() - 2 * margin();
        const QString shown = room > 0 ? fontMetrics().elidedText(m_name, Qt::ElideRight, room) : m_name;
        if (shown != text())
            setText(shown);
    }

    QString m_name;
    Tip m_tip;
};

} // namespace korvane
