/*
 * Shows the path of the open folder as a row of crumb buttons and turns clicks and drops on them
 * into signals carrying the crumb's index. Each change of path or lookup goes through rebuild(),
 * which replaces the whole row, so the indexes held by the handlers match the current path. Crumbs
 * know nothing of items: they call back into the bar, which resolves the dragged id through the
 * lookup and applies acceptsDrop(). The title label separately keeps its full name and cuts it
 * again when its width or font changes.
 */
#include "features/files/presentation/breadcrumbs_bar.h"

#include "core/common/file_name_bytes.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "features/files/presentation/item_drag.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QtMath>

#include <algorithm>

namespace korvane {

namespace {

constexpr int kCrumbHeight = 28;
constexpr int kChevronSize = 16;

// One crumb: the folder's name as plain text, elided when long. A crumb that takes
// drops asks `takes` whether a drag's data is welcome and hands it to `drop`.
class BreadcrumbCrumb : public QAbstractButton {
public:
    using Takes = std::function<bool(const QMimeData*)>;
    using Drop = std::function<void(const QMimeData*)>;

    BreadcrumbCrumb(const QString& name, bool last, QWidget* parent, Takes takes = {}, Drop drop = {})
        : QAbstractButton(parent)
        , m_last(last)
        , m_takes(std::move(takes))
        , m_drop(std::move(drop))
    {
        // Tests the members, since the parameters have been moved from. Without both callbacks
        // drops stay off, so the drag handlers never call an empty function.
        setAcceptDrops(!last && m_takes && m_drop);
        setText(displayName(name));
        setAccessibleName(displayName(name));
        setToolTip(displayNameWrapping(name));
        // A disabled button emits no clicked(), which is what makes the last crumb inert.
        setEnabled(!last);
        setCursor(last ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setFocusPolicy(last ? Qt::NoFocus : Qt::TabFocus);
        // Repaints the crumb as the pointer enters and leaves; paintEvent() reads underMouse().
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override
    {
        // Rounded up: an advance rounded down elides the name it was measured for.
        const QFontMetricsF metrics(labelFont());
        const int textWidth = qCeil(metrics.horizontalAdvance(text())) + 1;
        // The 12 px are the two 6 px margins paintEvent() leaves around the text. An advance of
        // 80.3 becomes 82, so the crumb asks for 94; beyond kMaxCrumbWidth the name is elided.
        return QSize(qMin(BreadcrumbsBar::kMaxCrumbWidth, textWidth + 12), kCrumbHeight);
    }

private:
    QFont labelFont() const
    {
        QFont font = AppTheme::of(this).text().bodyMedium.font;
        font.setWeight(m_last ? QFont::DemiBold : QFont::Normal);
        return font;
    }

    void dragEnterEvent(QDragEnterEvent* event) override { hover(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { hover(event); }
    void dragLeaveEvent(QDragLeaveEvent*) override { setDropHover(false); }
    // Asks again instead of relying on the last move, as the answer may have changed since. m_drop
    // comes last because its receivers may rebuild the bar and so retire this crumb.
    void dropEvent(QDropEvent* event) override
    {
        setDropHover(false);
        if (!m_takes(event->mimeData())) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        m_drop(event->mimeData());
    }

    // Serves both enter and move, since QDragEnterEvent derives from QDragMoveEvent. The answer is
    // worked out anew for each event.
    void hover(QDragMoveEvent* event)
    {
        const bool welcome = m_takes(event->mimeData());
        setDropHover(welcome);
        if (welcome)
            event->acceptProposedAction();
        else
            event->ignore();
    }

    // Move events keep coming during a drag; repainting is limited to actual changes.
    void setDropHover(bool hovered)
    {
        if (hovered == m_dropHover)
            return;
        m_dropHover = hovered;
        update();
    }

    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = AppTheme::of(this).colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The drop highlight takes precedence over hover and focus. Its rectangle is inset by 1 px
        // so the 2 px outline is not cut at the widget's edge.
        if (m_dropHover) {
            painter.setPen(QPen(scheme.primary, 2));
            painter.setBrush(withAlpha(scheme.primary, 0.08));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        } else if (!m_last && (underMouse() || hasFocus())) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(scheme.onSurface, 0.06));
            painter.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        painter.setFont(labelFont());
        painter.setPen(m_last ? scheme.onSurface : scheme.onSurfaceVariant);
        const QRect area = rect().adjusted(6, 0, -6, 0);
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
    }

    bool m_last;
    Takes m_takes;
    Drop m_drop;
    bool m_dropHover = false;
};

class BreadcrumbChevron : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return QSize(kChevronSize, kCrumbHeight); }

private:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        AppIcon::paint(painter, AppIconGlyph::ChevronRight,
            QRectF(0, (height() - kChevronSize) / 2.0, kChevronSize, kChevronSize),
            AppTheme::of(this).colors().onSurfaceVariant);
    }
};

} // namespace

BreadcrumbsBar::BreadcrumbsBar(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("breadcrumbsBar"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden bars still hold a range and a value, which rebuild() uses to scroll to the end.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row = new QWidget(this);
    m_row->setAutoFillBackground(false);
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    // The row gets its layout before this call: QScrollArea does not show a widget whose layout is
    // added afterwards. The scroll area owns the row from here on.
    setWidget(m_row);
    viewport()->setAutoFillBackground(false);
}

QSize BreadcrumbsBar::sizeHint() const
{
    return QSize(QScrollArea::sizeHint().width(), kCrumbHeight);
}

// A minimum width of 0 lets a long path scroll instead of forcing the window wider.
QSize BreadcrumbsBar::minimumSizeHint() const
{
    return QSize(0, kCrumbHeight);
}

// An unchanged path returns early, which keeps the existing crumbs, their focus and the scroll
// position.
void BreadcrumbsBar::setCrumbs(const QList<Breadcrumb>& crumbs)
{
    if (crumbs == m_crumbs)
        return;
    m_crumbs = crumbs;
    rebuild();
}

// Rebuilds even for the same path, because crumbs receive their drop callbacks at construction and
// only if a lookup is set.
void BreadcrumbsBar::setItemLookup(std::function<std::optional<DriveItem>(const QString& id)> lookup)
{
    m_lookup = std::move(lookup);
    rebuild();
}

// With three crumbs, indexes 0 and 1 can take a drop and 2 cannot. An empty path refuses every
// index, as the bound is then -1.
bool BreadcrumbsBar::acceptsDrop(int index, const DriveItem& item) const
{
    if (index < 0 || index >= m_crumbs.size() - 1)
        return false;
    const QString& folderId = m_crumbs.at(index).itemId;
    return item.id != folderId && item.parentId != folderId;
}

// Empty when the drag carries no id, no lookup is set, or the lookup does not find the item; the
// callbacks then refuse the drag.
std::optional<DriveItem> BreadcrumbsBar::draggedItem(const QMimeData* data) const
{
    const std::optional<QString> id = item_drag::draggedId(data);
    if (!id || !m_lookup)
        return std::nullopt;
    return m_lookup(*id);
}

// Empties the row, then adds crumbs with a chevron before each but the first. Scrolling to the end
// is left to the event loop, since the bar's range is not up to date until the new row has been
// laid out.
void BreadcrumbsBar::rebuild()
{
    while (QLayoutItem* entry = m_layout->takeAt(0)) {
        // Deleted later: the crumb whose press started this rebuild is still in its
        // handler. Unnamed and hidden meanwhile, so nothing finds or shows it.
        if (QWidget* widget = entry->widget()) {
            widget->setObjectName(QString());
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands over the layout item, which is separate from its widget. The trailing
        // stretch has no widget, so for it this is the only cleanup.
        delete entry;
    }
    for (qsizetype i = 0; i < m_crumbs.size(); ++i) {
        if (i > 0)
            m_layout->addWidget(new BreadcrumbChevron(m_row));
        const bool last = i == m_crumbs.size() - 1;
        const int at = int(i);
        BreadcrumbCrumb::Takes takes;
        BreadcrumbCrumb::Drop drop;
        if (m_lookup) {
            takes = [this, at](const QMimeData* data) {
                const std::optional<DriveItem> item = draggedItem(data);
                return item && acceptsDrop(at, *item);
            };
            // Resolves the item afresh at the drop, so the signal carries what the lookup returns
            // now, not what it returned during the hover.
            drop = [this, at](const QMimeData* data) {
                const std::optional<DriveItem> item = draggedItem(data);
                if (item && acceptsDrop(at, *item))
                    Q_EMIT itemDropped(*item, at);
            };
        }
        auto* crumb = new BreadcrumbCrumb(m_crumbs.at(i).name, last, m_row, std::move(takes), std::move(drop));
        crumb->setObjectName(QStringLiteral("crumb%1").arg(i));
        if (last)
            crumb->setAccessibleDescription(QStringLiteral("Dossier courant"));
        const int index = int(i);
        connect(crumb, &QAbstractButton::clicked, this, [this, index] { Q_EMIT crumbTapped(index); });
        m_layout->addWidget(crumb);
    }
    // Takes up the spare width, so a short path stays packed at the start of the row.
    m_layout->addStretch(1);
    // The open folder stays in view when the path is longer than the bar.
    QTimer::singleShot(0, this, [this] { horizontalScrollBar()->setValue(horizontalScrollBar()->maximum()); });
}

// Keeps the full name apart from text(), which may hold a cut version; otherwise widening the
// label could not bring the lost letters back.
void FolderTitleLabel::setName(const QString& name)
{
    m_name = displayName(name);
    setToolTip(displayNameWrapping(name));
    refit();
}

void FolderTitleLabel::resizeEvent(QResizeEvent* event)
{
    TextLabel::resizeEvent(event);
    refit();
}

// A new font changes the measured width without any resize, so the cut must be redone here too.
void FolderTitleLabel::changeEvent(QEvent* event)
{
    TextLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refit();
}

// Cuts from m_name, never from the shown text. The width is at least 1 even before the label has
// any room, and an unchanged result skips setText(), so a resize that alters nothing causes no
// further layout work.
void FolderTitleLabel::refit()
{
    const QString shown = fontMetrics().elidedText(m_name, Qt::ElideRight, std::max(1, contentsRect().width()));
    if (shown != text())
        setText(shown);
}

} // namespace korvane

#include "moc_breadcrumbs_bar.cpp"
