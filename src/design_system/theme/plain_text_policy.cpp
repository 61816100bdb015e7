#include "design_system/theme/plain_text_policy.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace korvane {

void PlainTextPolicy::install(QApplication& app)
{
    if (app.findChild<PlainTextPolicy*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new PlainTextPolicy(&app));
}

bool PlainTextPolicy::eventFilter(QObject* watched, QEvent* event)
{
    // Polish comes before a label is first laid out or shown, and the tooltip window
    // polishes itself before it is handed its text, so no markup is ever parsed there.
    // An explicit choice of format is respected.
    if (event->type() == QEvent::Polish) {
        auto* label = qobject_cast<QLabel*>(watched);
        if (label && label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_plain_text_policy.cpp"
