/*
 * Builds a row of joined, checkable buttons that act as one exclusive choice. SegmentedChoice adds
 * each segment to an exclusive button group under its list index, so the group's ids, current(),
 * segment() and currentChanged() share one numbering. The group enforces the single choice and its
 * toggles become currentChanged(); each segment paints itself from its checked, hover and focus
 * state and its place in the row.
 */
#include "features/collaboration/presentation/segmented_choice.h"

#include "design_system/theme/app_theme.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace korvane {

namespace {

constexpr int kSegmentHeight = 36;
constexpr int kSegmentGlyph = 16;
constexpr int kSegmentPadding = 14;

// One segment; the first and last round their outer corners.
class ChoiceSegment : public QAbstractButton {
public:
    ChoiceSegment(const QString& text, AppIconGlyph glyph, QWidget* parent)
        : QAbstractButton(parent)
        , m_glyph(glyph)
    {
        setText(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    bool first = false;
    bool last = false;

    // Text width plus padding on both sides, plus 8 pixels of gap after an icon: a 50 pixel text
    // with an icon gives 50 + 24 + 28 = 102 wide, without one 78.
    QSize sizeHint() const override
    {
        const int glyph = m_glyph == AppIconGlyph::None ? 0 : kSegmentGlyph + 8;
        return QSize(fontMetrics().horizontalAdvance(text()) + glyph + 2 * kSegmentPadding, kSegmentHeight);
    }
    // Same as the hint, so a layout honouring minimum sizes does not squeeze a segment below its
    // text.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& colors = AppTheme::of(this).colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, first ? -0.5 : 0.5, -0.5);
        // Half the height as radius makes full half-circle ends: a 36 pixel segment has a box 35
        // high and a radius of 17.5.
        const qreal radius = box.height() / 2;
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        // Only the outer ends are round: square off the inner sides.
        QPainterPath shape;
        if (first && last)
            shape = path;
        else if (first)
            shape = path.united([&] {
                QPainterPath right;
                right.addRect(box.adjusted(box.width() / 2, 0, 0, 0));
                return right;
            }());
        else if (last)
            shape = path.united([&] {
                QPainterPath left;
                left.addRect(box.adjusted(0, 0, -box.width() / 2, 0));
                return left;
            }());
        else
            shape.addRect(box);
        QColor fill = Qt::transparent;
        if (isChecked())
            fill = colors.secondaryContainer;
        else if (underMouse())
            fill = QColor(colors.onSurface.red(), colors.onSurface.green(), colors.onSurface.blue(), 14);
        painter.setPen(QPen(colors.outline, 1));
        painter.setBrush(fill);
        painter.drawPath(shape.simplified());
        if (hasFocus()) {
            painter.setPen(QPen(colors.primary, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(shape.simplified());
        }
        const QColor ink = isChecked() ? colors.onSecondaryContainer : colors.onSurface;
        const int glyph = m_glyph == AppIconGlyph::None ? 0 : kSegmentGlyph + 8;
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // Icon, gap and text are centred as one block: at width 120 with a 50 pixel text and an
        // icon, x is (120 - 50 - 24) / 2 = 23, and the text starts at 47.
        int x = (width() - textWidth - glyph) / 2;
        if (m_glyph != AppIconGlyph::None) {
            AppIcon::paint(painter, m_glyph,
                QRectF(x, (height() - kSegmentGlyph) / 2.0, kSegmentGlyph, kSegmentGlyph), ink);
            x += glyph;
        }
        painter.setPen(ink);
        // The 2 spare pixels keep a last letter that reaches past its advance from being clipped.
        painter.drawText(QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    AppIconGlyph m_glyph;
};

} // namespace

SegmentedChoice::SegmentedChoice(QWidget* parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A change toggles two buttons, the one left and the one chosen; only the checked one is
    // passed on, so listeners hear a single signal with the new index.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            Q_EMIT currentChanged(id);
    });
}

void SegmentedChoice::addSegment(const QString& text, AppIconGlyph glyph)
{
    auto* segment = new ChoiceSegment(text, glyph, this);
    segment->setObjectName(QStringLiteral("segment:") + text);
    // The previous end becomes an inner segment and loses its rounding. The cast holds because
    // only this method fills m_segments, always with ChoiceSegment.
    if (!m_segments.isEmpty())
        static_cast<ChoiceSegment*>(m_segments.last())->last = false;
    segment->first = m_segments.isEmpty();
    segment->last = true;
    // The size is read before the append, so the id equals the segment's index in m_segments.
    m_group->addButton(segment, int(m_segments.size()));
    m_segments.append(segment);
    layout()->addWidget(segment);
    // The first segment is chosen at once, so a non-empty row has a choice. It is already in the
    // group, so this emits currentChanged(0) to listeners connected by then.
    if (m_segments.size() == 1)
        segment->setChecked(true);
}

// An index out of range is ignored, and choosing the current segment again emits nothing.
void SegmentedChoice::setCurrent(int index)
{
    if (QAbstractButton* button = segment(index))
        button->setChecked(true);
}

// Gives -1 while there are no segments.
int SegmentedChoice::current() const
{
    return m_group->checkedId();
}

QAbstractButton* SegmentedChoice::segment(int index) const
{
    return index >= 0 && index < m_segments.size() ? m_segments.at(index) : nullptr;
}

} // namespace korvane

#include "moc_segmented_choice.cpp"
