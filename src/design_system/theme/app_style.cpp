/*
 * Adapts Qt's Fusion style to the application by answering selected hints and metrics itself,
 * painting check box and radio indicators, and handing every other request to the base style. The
 * sizes and the painting are linked: pixelMetric sets the indicator square that drawPrimitive then
 * insets and fills. Colours are looked up through AppTheme::of at paint time, so nothing is cached
 * here and a theme switch needs no more than a repaint.
 */
#include "design_system/theme/app_style.h"

#include "design_system/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace korvane {

AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("korvane"));
}

int AppStyle::styleHint(
    StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ToolTip_WakeUpDelay:
        return 500;
    case SH_ToolTip_FallAsleepDelay:
        return 2000;
    case SH_ScrollBar_Transient:
        return 0;
    case SH_DialogButtonBox_ButtonsHaveIcons:
        return 0;
    case SH_LineEdit_PasswordCharacter:
        // The value is a Unicode code point, U+2022, the bullet shown for each hidden character.
        return 0x2022;
    case SH_EtchDisabledText:
    case SH_DitherDisabledText:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_SmallIconSize:
        return 16;
    case PM_ButtonIconSize:
    case PM_ToolBarIconSize:
    case PM_ListViewIconSize:
        return 20;
    // Check boxes and radio buttons share one size. From 18 px, drawPrimitive derives a 16 px box
    // and a 14 px inner square; the tick and dot scale with it, while pen widths and corner radii
    // are fixed.
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return 18;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return 10;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void AppStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // A null widget is fine here: the lookup then starts at the application's theme.
    const ColorScheme c = AppTheme::of(widget).colors();
    const bool enabled = option->state & State_Enabled;
    // A partly checked box counts as on, so it gets the filled background; the dash or tick is
    // chosen further down.
    const bool on = option->state & (State_On | State_NoChange);
    const bool hovered = enabled && (option->state & State_MouseOver);
    const QColor accent = enabled ? c.primary : withAlpha(c.onSurface, 0.38);
    const QColor idle = enabled ? c.onSurfaceVariant : withAlpha(c.onSurface, 0.38);

    // The caller's painter is shared with other drawing, so pen, brush and antialiasing are put
    // back by the matching restore.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
    if (element == PE_IndicatorCheckBox) {
        // A 2 px pen reaches 1 px to either side of its path. Stroking this smaller square
        // therefore ends at the edge of the filled box, and the indicator keeps its size when
        // toggled.
        const QRectF inner = box.adjusted(1, 1, -1, -1);
        if (on) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(accent);
            painter->drawRoundedRect(box, 3, 3);
            QPen mark(enabled ? c.onPrimary : c.surface, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter->setPen(mark);
            painter->setBrush(Qt::NoBrush);
            if (option->state & State_NoChange) {
                painter->drawLine(
                    QPointF(inner.left() + 3, inner.center().y()), QPointF(inner.right() - 3, inner.center().y()));
            } else {
                // Points are fractions of the inner square: at 14 px the tick runs from (2.8,
                // 7.28) down to (5.88, 10.36) and up to (11.48, 4.2).
                QPainterPath tick;
                tick.moveTo(inner.left() + inner.width() * 0.2, inner.top() + inner.height() * 0.52);
                tick.lineTo(inner.left() + inner.width() * 0.42, inner.top() + inner.height() * 0.74);
                tick.lineTo(inner.left() + inner.width() * 0.82, inner.top() + inner.height() * 0.3);
                painter->drawPath(tick);
            }
        } else {
            painter->setPen(QPen(hovered ? c.onSurface : idle, 2.0));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(inner, 2.5, 2.5);
        }
    } else {
        painter->setPen(QPen(on ? accent : (hovered ? c.onSurface : idle), 2.0));
        painter->setBrush(Qt::NoBrush);
        const QRectF ring = box.adjusted(1, 1, -1, -1);
        painter->drawEllipse(ring);
        if (on) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(accent);
            // These are radii, not diameters: a 14 px ring gets a dot of radius 3.92, nearly 8 px
            // across.
            painter->drawEllipse(ring.center(), ring.width() * 0.28, ring.height() * 0.28);
        }
    }
    painter->restore();
}

} // namespace korvane

#include "moc_app_style.cpp"
