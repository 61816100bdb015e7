/*
 * Writes screen positions to a text file that another program can poll. One function handles the
 * file and lets a callback fill the stream; the other has the signature of such a callback and
 * lists the widgets a click would reach.
 */
#include "preview_support/walk_map.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QIODevice>
#include <QPoint>
#include <QTextStream>
#include <QWidget>

namespace korvane::preview {

void writeWalkMap(const QString& path, const std::function<void(QTextStream&)>& write)
{
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    {
        // The inner scope destroys the stream, which flushes its buffer, before the file is
        // closed.
        QTextStream out(&file);
        write(out);
    }
    file.close();
    // QFile::rename() does not replace an existing file, so the old map has to go first.
    QFile::remove(path);
    QFile::rename(path + QStringLiteral(".part"), path);
}

void writeReachableWidgets(QTextStream& out)
{
    if (QWidget* focused = QApplication::focusWidget())
        out << "#focus " << focused->metaObject()->className() << ' ' << focused->objectName() << ' '
            << (focused->parentWidget() ? focused->parentWidget()->objectName() : QString()) << '\n';
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->width() <= 0)
                continue;
            const QPoint mid = widget->mapToGlobal(widget->rect().center());
            QWidget* top = QApplication::widgetAt(mid);
            // A hit on a descendant still counts, since a child often covers its parent's middle.
            if (!top || (top != widget && !widget->isAncestorOf(top)))
                continue;
            if (!widget->objectName().isEmpty())
                out << widget->objectName() << ' ' << mid.x() << ' ' << mid.y() << '\n';
            if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty())
                out << "text:" << button->text().replace(QLatin1Char(' '), QLatin1Char('_')) << ' ' << mid.x() << ' '
                    << mid.y() << '\n';
        }
    }
}

} // namespace korvane::preview
