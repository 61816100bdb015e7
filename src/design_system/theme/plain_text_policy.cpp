#include "design_system/theme/plain_text_policy.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

namespace korvane {

void PlainTextPolicy::install(QApplication& app)
{
    if (app.findChild<PlainTextPolicy*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new PlainTextPolicy(&app));
}

bool PlainTextPolicy::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish: {
        // Polish comes before a label is first shown; an explicit choice is respected.
        // The tooltip window is a label too; its text is made safe at the ToolTip event.
        auto* label = qobject_cast<QLabel*>(watched);
        if (label && label->textFormat() == Qt::AutoText && !label->inherits("QTipLabel"))
            label->setTextFormat(Qt::PlainText);
        break;
    }
    case QEvent::ToolTip: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            break;
        const QString tip = widget->toolTip();
        if (tip.isEmpty() || !Qt::mightBeRichText(tip))
            break;
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal), widget, QRect(),
            widget->toolTipDuration());
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_plain_text_policy.cpp"
