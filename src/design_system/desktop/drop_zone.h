#pragma once

#include <QPoint>
#include <QStringList>
#include <QWidget>

class QMimeData;

namespace korvane {

// Wraps a child so that files dragged from the desktop can be dropped on it. Only local
// files and folders count: a link to a web page or any other non-file URL is not a
// path, and a drag carrying nothing else is refused. While a drag is over the zone a
// hint covers the child without taking its pointer events.
class DropZone : public QWidget {
    Q_OBJECT
public:
    explicit DropZone(QWidget* child, QWidget* parent = nullptr);

    bool isDragging() const { return m_dragging; }

    // The local file-system paths a drag carries, in its order; non-file URLs are left
    // out. The path is the one the URL names (QUrl::toLocalFile), so a name keeps any
    // "%" it really has.
    static QStringList localPaths(const QMimeData* data);

Q_SIGNALS:
    // Only for drops that carry at least one path; the position is global.
    void filesDropped(const QStringList& paths, const QPoint& globalPosition);
    void draggingChanged(bool dragging);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setDragging(bool dragging);

    QWidget* m_hint;
    bool m_dragging = false;
};

} // namespace korvane
