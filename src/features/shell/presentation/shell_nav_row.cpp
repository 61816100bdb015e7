/*
 * Draws and drives the rows of the shell's navigation surfaces: one paint pass for tint, icon,
 * badge and label, and the keys that step between rows or press them. makeRowSurface marks a
 * surface with a dynamic property; takeRowKey climbs from the row to that mark, then walks the
 * window's focus chain for the neighbour to focus. It is static and takes a plain button, so
 * section headers share the same keys. An arrow held with a modifier is refused by the row and
 * climbs to the scroll area, where an event filter hands it to the area's parent.
 */
#include "features/shell/presentation/shell_nav_row.h"

#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_text_levels.h"
#include "features/shell/presentation/shell_commands.h"
#include "features/shell/presentation/shell_section_header.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>

namespace korvane {

namespace {

constexpr int kRowIconSize = 20;
constexpr int kRowPaddingH = 12;
constexpr int kRowGap = 12;
constexpr qreal kRowRadius = 10;

QFont rowFont(const QWidget* row, bool strong)
{
    QFont font = row->font();
    font.setPixelSize(14);
    font.setWeight(strong ? QFont::Medium : QFont::Normal);
    return font;
}

QFont badgeFont(const QWidget* row)
{
    QFont font = row->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Keypad arrows carry KeypadModifier without any key being held, so it is masked out first:
// Alt+Left counts as modified, a bare Left from the keypad does not.
bool isModifiedArrow(const QKeyEvent* event)
{
    const int key = event->key();
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    return arrow && (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier;
}

// The filter is a child of the area it watches, so it needs no other owner and goes when the area
// does.
class ModifiedArrowPass : public QObject {
public:
    explicit ModifiedArrowPass(QAbstractScrollArea* area)
        : QObject(area)
        , m_area(area)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An area without a parent keeps its keys, as there is nobody to hand them to.
        if (watched != m_area || event->type() != QEvent::KeyPress || !m_area->parentWidget())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isModifiedArrow(key))
            return false;
        // A copy is sent because the original is still being delivered to the area. If the parent
        // ignores the copy, Qt offers it to the widgets above in turn; returning true keeps the
        // area itself from scrolling on the original.
        QKeyEvent passed(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat());
        QApplication::sendEvent(m_area->parentWidget(), &passed);
        return true;
    }

private:
    QAbstractScrollArea* m_area;
};

const char* const kRowSurface = "korvaneRowSurface";

QWidget* rowSurfaceOf(QWidget* row)
{
    for (QWidget* up = row->parentWidget(); up; up = up->parentWidget()) {
        // The mark is tested before the window check, so a top-level window can itself be the
        // surface, while the climb never goes beyond it.
        if (up->property(kRowSurface).toBool())
            return up;
        if (up->isWindow())
            break;
    }
    return nullptr;
}

// Hidden, disabled and unfocusable rows are stepped over. A section header that cannot collapse
// has no Tab focus, so the arrows skip it too.
bool isRowOf(const QWidget* surface, QWidget* widget)
{
    const bool row = qobject_cast<ShellNavRow*>(widget) || qobject_cast<ShellSectionHeader*>(widget);
    return row && surface->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled()
        && (widget->focusPolicy() & Qt::TabFocus);
}

// The next or previous row of the surface in the order Tab takes; none past either end.
QWidget* neighbourRow(QWidget* surface, QWidget* row, bool next)
{
    QList<QWidget*> rows;
    QWidget* window = row->window();
    // The focus chain is a ring through the window, so coming back to the window ends the walk.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        // The starting row is taken even if it would fail isRowOf, because its position in the
        // list is what the step is counted from.
        if (w == row || isRowOf(surface, w))
            rows.append(w);
    }
    // With three rows, stepping forward from the last gives 3 and stepping back from the first
    // gives -1; both fall outside the list and yield null rather than wrapping round.
    const qsizetype at = rows.indexOf(row) + (next ? 1 : -1);
    return at >= 0 && at < rows.size() ? rows.at(at) : nullptr;
}

void focusRow(QWidget* row, bool next)
{
    // The Tab reasons present the step as a keyboard move, since the focus handlers pass the
    // event, with its reason, to m_ring.
    row->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget* up = row->parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            // Nothing is asked horizontally; vertically 8 pixels are kept around the row. The
            // search ends at the nearest scroll area, so outer ones do not move.
            scroll->ensureWidgetVisible(row, 0, 8);
            break;
        }
    }
}

} // namespace

void ShellNavRow::makeRowSurface(QWidget* surface, QAbstractScrollArea* area)
{
    // The mark is set before the null check: a surface without a scroll area still gets its
    // arrows.
    surface->setProperty(kRowSurface, true);
    if (!area)
        return;
    area->setFocusPolicy(Qt::NoFocus);
    passModifiedArrows(area);
}

void ShellNavRow::passModifiedArrows(QAbstractScrollArea* area)
{
    if (area)
        area->installEventFilter(new ModifiedArrowPass(area));
}

ShellNavRow::ShellNavRow(AppIconGlyph glyph, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // Tab focus without click focus: pressing a row with the pointer leaves the focus where it
    // was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent could not
    // bring back a hover that setSelected has cleared.
    setMouseTracking(true);
    // Connected first, so the count has already risen when later receivers of the click run, even
    // if one of them deletes the row.
    connect(this, &QAbstractButton::clicked, this, [this] { ++m_clicks; });
}

ShellNavRow* ShellNavRow::forAction(QAction* action, QWidget* parent)
{
    auto* row = new ShellNavRow(ShellCommands::glyphOf(action), action->text(), parent);
    // Emphasis is read once, here; the handler for later changes of the action does not touch it.
    row->setEmphasised(ShellCommands::isEmphasised(action));
    row->setEnabled(action->isEnabled());
    connect(row, &QAbstractButton::clicked, action, &QAction::trigger);
    // The row is the context object, so the connection ends with it and the captured pointer is
    // not used after the row is gone.
    connect(action, &QAction::changed, row, [row, action] {
        row->setText(action->text());
        row->setAccessibleName(action->text());
        row->setGlyph(ShellCommands::glyphOf(action));
        row->setEnabled(action->isEnabled());
    });
    return row;
}

void ShellNavRow::setGlyph(AppIconGlyph glyph)
{
    m_glyph = glyph;
    update();
}

// A row that loses the selection by another road (a shortcut, a route) under a pointer
// that has not moved would keep a hover tint close to the selected look, as if two rows
// were chosen: it shows plain until the pointer moves over it again.
void ShellNavRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    if (m_selected)
        m_hovered = false;
    m_selected = selected;
    update();
}

void ShellNavRow::setEmphasised(bool emphasised)
{
    m_emphasised = emphasised;
    update();
}

void ShellNavRow::setAlert(bool alert)
{
    if (m_alert == alert)
        return;
    m_alert = alert;
    update();
}

void ShellNavRow::setBadge(const std::optional<QString>& badge)
{
    // No badge and an empty badge differ: an empty string still paints a pill, at its least width
    // of 20.
    if (m_badge == badge)
        return;
    m_badge = badge;
    updateGeometry();
    update();
}

void ShellNavRow::setMaxLines(int lines)
{
    m_maxLines = qMax(1, lines);
    updateGeometry();
}

QColor ShellNavRow::foregroundColor() const
{
    const ColorScheme& scheme = AppTheme::of(this).colors();
    // Alert wins over selection and emphasis, so a selected row in alert still draws its label and
    // icon in the error colour.
    if (m_alert)
        return scheme.error;
    if (m_selected || m_emphasised)
        return scheme.primary;
    return scheme.onSurface;
}

QSize ShellNavRow::sizeHint() const
{
    const QFontMetrics metrics(rowFont(this, m_selected || m_emphasised));
    // The 150 pixels stand in for the label's room, as the hint does not look at the real width.
    // With a line spacing of 19, one line asks 39 and is raised to 40, two ask 58.
    const int lines = m_maxLines > 1 && metrics.horizontalAdvance(text()) > 150 ? 2 : 1;
    return QSize(200, qMax(40, lines * metrics.lineSpacing() + 20));
}

QSize ShellNavRow::minimumSizeHint() const
{
    // The width may shrink to the icon and its paddings, 20 + 2 * 12 = 44, with the label cut; the
    // height does not give way.
    return QSize(kRowIconSize + 2 * kRowPaddingH, sizeHint().height());
}

bool ShellNavRow::takeRowKey(QAbstractButton* row, QKeyEvent* event)
{
    const Qt::KeyboardModifiers chord = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The base button steps to the next widget of the window whatever the modifiers.
        if (chord != Qt::NoModifier) {
            // Ignored yet reported as taken: the caller then skips the base button, and Qt carries
            // the key up to the parents.
            event->ignore();
            return true;
        }
        QWidget* surface = rowSurfaceOf(row);
        // Outside a marked surface the arrows keep the base button's behaviour.
        if (!surface)
            return false;
        // Down is next in either direction of writing; of the side arrows, Right is next from left
        // to right and Left from right to left.
        const bool next = event->key() == Qt::Key_Down
            || event->key() == (row->layoutDirection() == Qt::RightToLeft ? Qt::Key_Left : Qt::Key_Right);
        if (QWidget* to = neighbourRow(surface, row, next))
            focusRow(to, next);
        // Accepted even when there is no neighbour, so at either end the key does not go on to
        // scroll the area around the rows.
        event->accept();
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (chord != Qt::NoModifier)
            return false;
        // A held Enter presses once; its repeats are swallowed. The row is not used after click(),
        // whose receivers may delete it.
        if (!event->isAutoRepeat())
            row->click();
        event->accept();
        return true;
    default:
        return false;
    }
}

void ShellNavRow::keyPressEvent(QKeyEvent* event)
{
    if (!takeRowKey(this, event))
        QAbstractButton::keyPressEvent(event);
}

void ShellNavRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShellNavRow::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held, moves keep coming from outside the row, hence the test against its
    // rectangle.
    if (!m_hovered && rect().contains(event->position().toPoint())) {
        m_hovered = true;
        update();
    }
    QAbstractButton::mouseMoveEvent(event);
}

// Emitted once the click's own receivers (the entry's action) are done, so that whoever
// hears it sees the page the click led to.
void ShellNavRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The base call runs the click's receivers, which may delete the row; the pointer is tested
    // before any member is read again.
    const QPointer<ShellNavRow> self(this);
    const int before = m_clicks;
    QAbstractButton::mouseReleaseEvent(event);
    // The count rises only if the release was a real click, so letting go outside the row emits
    // nothing.
    if (self && m_clicks != before)
        Q_EMIT clickedWithPointer();
}

void ShellNavRow::focusInEvent(QFocusEvent* event)
{
    m_ring.focusIn(this, event);
    QAbstractButton::focusInEvent(event);
}

void ShellNavRow::focusOutEvent(QFocusEvent* event)
{
    m_ring.focusOut(this, event);
    QAbstractButton::focusOutEvent(event);
}

void ShellNavRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ShellNavRow::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = AppTheme::of(this).colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on pixel centres, where antialiasing does not
    // spread it over two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kRowRadius, kRowRadius);
    // The first matching look wins: emphasis hides selection, and both hide the hover tint.
    if (m_emphasised) {
        painter.fillPath(shape, scheme.primaryContainer);
        QColor border = scheme.primary;
        border.setAlphaF(0.35);
        painter.setPen(QPen(border, 1));
        painter.drawPath(shape);
    } else if (m_selected) {
        painter.fillPath(shape, scheme.surfaceContainerHighest);
    } else if (m_hovered || m_ring.shows(this)) {
        // The focus tints a row the keys reached, not one the program gave it to (the
        // drawer's first entry as it opens under the pointer), which would read as a
        // second row under the pointer.
        QColor hover = scheme.onSurface;
        hover.setAlphaF(0.06);
        painter.fillPath(shape, hover);
    }

    const bool strong = m_selected || m_emphasised;
    const QColor foreground = foregroundColor();
    const QColor iconColor = (m_selected || m_emphasised || m_alert) ? foreground : DriveTextLevels::muted(scheme);
    const QRectF icon(kRowPaddingH, (height() - kRowIconSize) / 2.0, kRowIconSize, kRowIconSize);
    AppIcon::paint(painter, m_glyph, icon, iconColor);

    int right = width() - kRowPaddingH;
    if (m_badge) {
        const QFont font = badgeFont(this);
        const QFontMetrics metrics(font);
        const int badgeWidth = qMax(20, metrics.horizontalAdvance(*m_badge) + 12);
        const QRectF badge(right - badgeWidth, (height() - 20) / 2.0, badgeWidth, 20);
        QPainterPath pill;
        pill.addRoundedRect(badge, 10, 10);
        painter.fillPath(pill, m_alert ? scheme.error : scheme.secondaryContainer);
        painter.setFont(font);
        painter.setPen(m_alert ? scheme.onError : scheme.onSecondaryContainer);
        painter.drawText(badge, Qt::AlignCenter, *m_badge);
        // In a row 200 wide the right edge starts at 188. A badge of 20 spans 168 to 188 and
        // leaves 160; the label starts at 44, so it has 116 pixels instead of 144.
        right -= badgeWidth + 8;
    }

    const int left = kRowPaddingH + kRowIconSize + kRowGap;
    const QFont font = rowFont(this, strong);
    painter.setFont(font);
    painter.setPen(foreground);
    const QFontMetrics metrics(font);
    const int available = qMax(0, right - left);
    QString shown = text();
    // Wrapping is decided on the real width left by the badge, not on the estimate in sizeHint; a
    // label that fits falls through to the single-line drawing.
    if (m_maxLines > 1 && metrics.horizontalAdvance(shown) > available) {
        const QRectF area(left, 0, available, height());
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, shown);
        return;
    }
    shown = metrics.elidedText(shown, Qt::ElideRight, available);
    painter.drawText(QRectF(left, 0, available, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

} // namespace korvane

#include "moc_shell_nav_row.cpp"
