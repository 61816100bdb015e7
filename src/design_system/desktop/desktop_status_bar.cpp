/*
 * Lays out a status line of leading and trailing segments and decides when it is seen. setSegments
 * refills both rows and then fitSegments hides the leading segments that do not fit, which is
 * repeated at each resize of the bar. Separately, followWindow finds the enclosing window and
 * watches it through an event filter, and applyWindowWidth collapses or restores the bar as that
 * window crosses the minimum width. Segments and separators are children of one content widget, so
 * a single call hides them together.
 */
#include "design_system/desktop/desktop_status_bar.h"

#include "design_system/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPainter>
#include <QResizeEvent>

namespace korvane {

namespace {

constexpr int kSidePadding = 12;
constexpr int kSeparatorSpacing = 8;

class StatusBarSeparator : public QWidget {
public:
    explicit StatusBarSeparator(QWidget* parent)
        : QWidget(parent)
    {
        // fitSegments recognises separators by this name, so the two have to change together.
        setObjectName(QStringLiteral("statusBarSeparator"));
        setFixedSize(1 + 2 * kSeparatorSpacing, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(kSeparatorSpacing, 0, 1, height()), AppTheme::of(this).colors().outlineVariant);
    }
};

// takeAt() hands over the layout item but not its widget, so each is released on its own. The
// widgets go through deleteLater(), as one of them may be handling the event that led here.
void clearRow(QHBoxLayout* row)
{
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

} // namespace

DesktopStatusBar::DesktopStatusBar(int minimumWindowWidth, QWidget* parent)
    : QWidget(parent)
    , m_minimumWindowWidth(minimumWindowWidth)
    , m_content(new QWidget(this))
    , m_leading(new QHBoxLayout)
    , m_trailing(new QHBoxLayout)
{
    setObjectName(QStringLiteral("desktopStatusBar"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_content);
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    row->setSpacing(0);
    m_leading->setSpacing(0);
    m_trailing->setSpacing(0);
    row->addLayout(m_leading);
    row->addStretch(1);
    row->addLayout(m_trailing);
    setFixedHeight(kHeight);
    followWindow();
}

// Both rows have to be filled before fitting, because the room left for leading segments depends
// on the trailing ones.
void DesktopStatusBar::setSegments(const QList<QWidget*>& leading, const QList<QWidget*>& trailing)
{
    fill(m_leading, leading);
    fill(m_trailing, trailing);
    fitSegments();
}

void DesktopStatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitSegments();
}

// Trailing widths are reserved first and leading widgets are then admitted in order. In a bar 300
// wide, 276 is available; with 100 of trailing widgets, a first leading segment of 80 needs 100 +
// 80 + 16 = 196 and is shown.
void DesktopStatusBar::fitSegments()
{
    const auto widgetsOf = [](QHBoxLayout* row) {
        QList<QWidget*> widgets;
        for (int i = 0; i < row->count(); ++i) {
            if (QWidget* widget = row->itemAt(i)->widget())
                widgets.append(widget);
        }
        return widgets;
    };
    const QList<QWidget*> leading = widgetsOf(m_leading);
    const QList<QWidget*> trailing = widgetsOf(m_trailing);
    const int available = width() - 2 * kSidePadding;
    int needed = 0;
    for (QWidget* widget : trailing)
        needed += widget->sizeHint().width();
    // Leading segments from the first, each with the separator before it, while they fit.
    bool fits = true;
    for (qsizetype i = 0; i < leading.size(); ++i) {
        QWidget* widget = leading.at(i);
        const bool separator = widget->objectName() == QLatin1String("statusBarSeparator");
        int extra = widget->sizeHint().width();
        // A separator is judged together with the segment after it, so it is not left standing
        // alone at the end of the row.
        if (separator && i + 1 < leading.size())
            extra += leading.at(i + 1)->sizeHint().width();
        // Some room between the two rows, so that they never touch.
        const int between = trailing.isEmpty() ? 0 : 2 * kSeparatorSpacing;
        // Once false this stays false, so a short segment is not shown after a longer one that had
        // to go.
        if (fits)
            fits = needed + extra + between <= available;
        widget->setVisible(fits);
        if (fits)
            needed += widget->sizeHint().width();
    }
}

// The old widgets of the row are scheduled for deletion first, so the segments passed in must not
// be ones this row already holds.
void DesktopStatusBar::fill(QHBoxLayout* row, const QList<QWidget*>& segments)
{
    clearRow(row);
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            row->addWidget(new StatusBarSeparator(m_content), 0, Qt::AlignVCenter);
        segments.at(i)->setParent(m_content);
        row->addWidget(segments.at(i), 0, Qt::AlignVCenter);
    }
}

// ParentChange reaches only the widget that was moved itself. Show covers the case where an
// ancestor was moved into another window.
bool DesktopStatusBar::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        followWindow();
    return QWidget::event(event);
}

// Only observes: the event goes on to the base class, so the window still handles its own resize.
bool DesktopStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        applyWindowWidth();
    return QWidget::eventFilter(watched, event);
}

// The width that counts is the window's, not the bar's own: the bar may sit in a column
// beside panels.
void DesktopStatusBar::followWindow()
{
    QWidget* next = window();
    if (next == m_window)
        return;
    // Without this, resizes of the former window would keep arriving here.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = next;
    if (m_window && m_window != this)
        m_window->installEventFilter(this);
    applyWindowWidth();
}

void DesktopStatusBar::applyWindowWidth()
{
    const int windowWidth = m_window ? m_window->width() : width();
    // The limit itself counts as wide enough: with a minimum of 900, a window of 900 shows the bar
    // and one of 899 does not.
    const bool shown = windowWidth >= m_minimumWindowWidth;
    if (shown == m_shown)
        return;
    m_shown = shown;
    // The content is hidden and the height set to zero, but the bar itself is not hidden, so its
    // own visibility stays with its owner.
    m_content->setVisible(shown);
    setFixedHeight(shown ? kHeight : 0);
}

void DesktopStatusBar::paintEvent(QPaintEvent*)
{
    if (!m_shown)
        return;
    const ColorScheme colors = AppTheme::of(this).colors();
    QPainter painter(this);
    painter.fillRect(rect(), colors.surfaceContainer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.outlineVariant, 0.5));
    // A pen of 0.5 centred at 0.25 covers 0 to 0.5, which keeps the hairline inside the top edge.
    painter.drawLine(QPointF(0, 0.25), QPointF(width(), 0.25));
}

} // namespace korvane

#include "moc_desktop_status_bar.cpp"
