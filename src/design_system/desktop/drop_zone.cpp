/*
 * Turns drags of local files over a wrapped child into a filesDropped signal. The drag events pass
 * their data through localPaths to decide on acceptance, and setDragging holds the one drag state,
 * which drives both the hint layer and draggingChanged. A drag starts on an accepted enter and
 * ends on a leave or a drop. The hint lies outside the layout, so the zone sizes it by hand.
 */
#include "design_system/desktop/drop_zone.h"

#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kHintIconSize = 96;
constexpr int kHintGap = 16;

// The layer shown over the child while files are dragged over it.
class DropHint : public QWidget {
public:
    explicit DropHint(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("dropHint"));
        // The raised layer covers the child, and without this it would be the widget found under
        // the pointer.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    static QString text() { return QStringLiteral("Deposez ici pour uploader"); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = AppTheme::of(this);
        const QColor primary = theme.colors().primary;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = primary;
        fill.setAlphaF(0.12);
        painter.fillRect(rect(), fill);
        painter.setPen(QPen(primary, 3));
        painter.setBrush(Qt::NoBrush);
        // Inset by half of the 3-pixel pen, so the whole stroke stays inside the widget.
        painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));

        const QFont font = theme.text().titleLarge.font;
        const QFontMetrics metrics(font);
        // Icon, gap and text line are centred as one block. With a height of 400 and a text line
        // of 24, the total is 136, the icon starts at 132 and the text at 244.
        const int total = kHintIconSize + kHintGap + metrics.height();
        const int top = (height() - total) / 2;
        AppIcon::paint(painter, AppIconGlyph::CloudUpload,
            QRectF((width() - kHintIconSize) / 2.0, top, kHintIconSize, kHintIconSize), primary);
        painter.setFont(font);
        painter.setPen(primary);
        painter.drawText(QRect(0, top + kHintIconSize + kHintGap, width(), metrics.height()), Qt::AlignCenter, text());
    }
};

} // namespace

// A null child is allowed and leaves an empty zone. The hint is created before the child is added,
// so it has to be raised when shown.
DropZone::DropZone(QWidget* child, QWidget* parent)
    : QWidget(parent)
    , m_hint(new DropHint(this))
{
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
    m_hint->hide();
}

// Null data or data without URLs gives an empty list. A drag with one local file and one web link
// gives just the file, so such a mixed drag is accepted.
QStringList DropZone::localPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

void DropZone::dragEnterEvent(QDragEnterEvent* event)
{
    if (localPaths(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDragging(true);
}

// Accepts without looking at the data again, because moves follow an enter that was accepted.
void DropZone::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void DropZone::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDragging(false);
    event->accept();
}

void DropZone::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the hint has to be taken down here. This also means
    // draggingChanged(false) is emitted before filesDropped.
    setDragging(false);
    const QStringList paths = localPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT filesDropped(paths, mapToGlobal(event->position().toPoint()));
}

void DropZone::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_hint->setGeometry(rect());
}

void DropZone::setDragging(bool dragging)
{
    // Repeated calls with the same state emit nothing, so listeners see strict changes.
    if (m_dragging == dragging)
        return;
    m_dragging = dragging;
    m_hint->setGeometry(rect());
    m_hint->setVisible(dragging);
    if (dragging)
        m_hint->raise();
    // Emitted last, so a slot that asks isDragging() already gets the new state.
    Q_EMIT draggingChanged(dragging);
}

} // namespace korvane

#include "moc_drop_zone.cpp"
