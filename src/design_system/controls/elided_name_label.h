#pragma once

#include "core/common/file_name_bytes.h"

#include <QLabel>
#include <QResizeEvent>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace korvane {

// A name from the service on one line, as it reads (no direction controls), cut with "…"
// at the label's width; the tooltip holds it whole. A plain label, so it takes its text
// style as any label does.
class ElidedNameLabel : public QLabel {
public:
    ElidedNameLabel(const QString& name, QWidget* parent)
        : QLabel(parent)
        , m_name(displayName(name))
    {
        setTextFormat(Qt::PlainText);
        setText(m_name);
        setToolTip(displayNameWrapping(name));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(m_name, Qt::ElideRight, std::max(1, contentsRect().width())));
    }

private:
    QString m_name;
};

} // namespace korvane
