/*
 * Turns a content struct into a column of widgets. The struct is stored first, then one rebuild
 * drops the old body and makes a new one from it: a centred message when there is one, otherwise a
 * scrolling column of header, action tiles and label/value rows. Palette and style changes go
 * through the same rebuild with the stored content. The panel paints its frame itself, and the
 * tiles and the icon box look up the theme each time they paint.
 */
#include "design_system/controls/detail_panel.h"

#include "design_system/color/color_scheme.h"
#include "design_system/controls/text_label.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_surfaces.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kTileWidth = 72;
constexpr int kTileHeight = 64;
constexpr int kTileGap = 4;

// One action of the panel: an icon over a short label, red when destructive.
class DetailActionTile : public QAbstractButton {
public:
    DetailActionTile(const DetailAction& action, QWidget* parent)
        : QAbstractButton(parent)
        , m_action(action)
    {
        setObjectName(QStringLiteral("detailAction"));
        setAccessibleName(action.label);
        setText(action.label);
        setToolTip(action.label);
        setFixedSize(kTileWidth, kTileHeight);
        setCursor(Qt::PointingHandCursor);
        // Hover makes Qt repaint the tile as the mouse enters and leaves, which the underMouse()
        // tint in paintEvent() depends on.
        setAttribute(Qt::WA_Hover);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (m_action.onTap)
                m_action.onTap();
        });
    }

    bool destructive() const { return m_action.destructive; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = AppTheme::of(this);
        const ColorScheme& colors = theme.colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 8, 8);
            painter.fillPath(path, withAlpha(colors.onSurface, isDown() ? 0.12 : 0.06));
        }
        const QColor color = m_action.destructive ? colors.error : colors.onSurface;
        // In the 72 by 64 tile the icon spans x 26 to 46 and y 12 to 32; the label's line runs
        // from y 38 to 54.
        AppIcon::paint(painter, m_action.icon, QRectF((width() - 20) / 2.0, 12, 20, 20), color);
        QFont font = theme.text().labelSmall.font;
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(color);
        const QRect textRect(2, 38, width() - 4, 16);
        painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(m_action.label, Qt::ElideRight, textRect.width()));
    }

private:
    // A copy, not a reference into the panel's content: an onTap that calls setContent() replaces
    // that content while the function is still running.
    DetailAction m_action;
};

// The header's tinted box holding the item's large icon.
class DetailIconBox : public QWidget {
public:
    DetailIconBox(AppIconGlyph icon, QColor color, QWidget* parent)
        : QWidget(parent)
        , m_icon(icon)
        , m_color(std::move(color))
    {
        setFixedHeight(120);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme colors = AppTheme::of(this).colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(path, colors.surfaceContainerHighest);
        const QColor color = m_color.isValid() ? m_color : colors.onSurfaceVariant;
        AppIcon::paint(painter, m_icon, QRectF((width() - 56) / 2.0, (height() - 56) / 2.0, 56, 56), color);
    }

private:
    AppIconGlyph m_icon;
    QColor m_color;
};

} // namespace

DetailPanel::DetailPanel(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("detailPanel"));
    setFixedWidth(kWidth);
    // One pixel at the left stays free of the body, so that it does not cover the outline
    // paintFrame() draws there.
    m_layout->setContentsMargins(1, 0, 0, 0);
    // With the default content this builds the scrolling body, so m_body is set from here on.
    rebuild();
}

void DetailPanel::setContent(Content content)
{
    m_content = std::move(content);
    rebuild();
}

void DetailPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Label styles and icon pixmaps take their colours when they are built, so repainting alone
    // would keep the old ones.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        rebuild();
}

QColor DetailPanel::backdrop(const ColorScheme& colors)
{
    return DriveSurfaces::raised(colors);
}

void DetailPanel::paintFrame(QPainter& painter, const QRect& area, const ColorScheme& colors)
{
    painter.fillRect(area, backdrop(colors));
    painter.setPen(QPen(colors.outlineVariant, 1));
    // Half a pixel in, the 1 px pen covers exactly the first pixel column, even on a smoothing
    // painter. QRect::bottom() is top + height - 1, hence the + 1 to reach the lower edge.
    painter.drawLine(QPointF(area.left() + 0.5, area.top()), QPointF(area.left() + 0.5, area.bottom() + 1));
}

void DetailPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFrame(painter, rect(), AppTheme::of(this).colors());
}

void DetailPanel::rebuild()
{
    if (m_body) {
        m_layout->removeWidget(m_body);
        // Out of the layout it is still a child of the panel, and would stay visible next to the
        // new body until it is deleted.
        m_body->hide();
        // Deleted later because the rebuild may come from a tile's own click, through onTap and
        // setContent(); that tile must outlive its signal.
        m_body->deleteLater();
    }
    const AppTheme theme = AppTheme::of(this);
    const ColorScheme& colors = theme.colors();
    // Being set is what counts: even an empty string takes this branch, and title, actions and
    // rows are then left out.
    if (m_content.emptyMessage) {
        m_body = new QWidget(this);
        m_body->setObjectName(QStringLiteral("detailPanelEmpty"));
        auto* column = new QVBoxLayout(m_body);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(12);
        column->addStretch(1);
        auto* icon = new QLabel(m_body);
        icon->setPixmap(AppIcon::pixmap(AppIconGlyph::InfoOutline, 36, colors.onSurfaceVariant, devicePixelRatioF()));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        auto* message = new TextLabel(*m_content.emptyMessage,
            theme.text().bodyMedium.withPixelSize(13).withColor(colors.onSurfaceVariant), m_body);
        message->setObjectName(QStringLiteral("detailPanelMessage"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        column->addWidget(message);
        column->addStretch(1);
        m_layout->addWidget(m_body);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the viewport's width, so long texts wrap and only the height
    // scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_body = scroll;
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 20, 16, 20);
    // Each optional part adds its own gap before itself, so a missing subtitle, action list or row
    // list leaves no blank space.
    column->setSpacing(0);
    column->addWidget(new DetailIconBox(m_content.icon, m_content.iconColor, inner));
    column->addSpacing(16);
    auto* title = new TextLabel(m_content.title, theme.text().titleMedium.withWeight(600), inner);
    title->setObjectName(QStringLiteral("detailPanelTitle"));
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    // Room for two wrapped lines: a line spacing of 20 gives 42 px. The cap follows the title's
    // font.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(title);
    if (m_content.subtitle) {
        column->addSpacing(4);
        auto* subtitle
            = new TextLabel(*m_content.subtitle, theme.text().bodySmall.withColor(colors.onSurfaceVariant), inner);
        subtitle->setObjectName(QStringLiteral("detailPanelSubtitle"));
        subtitle->setAlignment(Qt::AlignHCenter);
        subtitle->setWordWrap(true);
        column->addWidget(subtitle);
    }
    if (!m_content.actions.isEmpty()) {
        column->addSpacing(20);
        // 288 px of width hold three tiles a row.
        auto* tiles = new QWidget(inner);
        auto* grid = new QGridLayout(tiles);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(kTileGap);
        // n tiles have only n - 1 gaps, so one gap is added to the width before dividing: (288 +
        // 4) / 76 gives 3, and three tiles take 224 px. The fifth action, i = 4, lands in row 1,
        // column 1.
        const int perRow = (kWidth - 32 + kTileGap) / (kTileWidth + kTileGap);
        for (int i = 0; i < m_content.actions.size(); ++i)
            grid->addWidget(new DetailActionTile(m_content.actions.at(i), tiles), i / perRow, i % perRow);
        column->addWidget(tiles, 0, Qt::AlignHCenter);
    }
    if (!m_content.rows.isEmpty()) {
        column->addSpacing(24);
        auto* heading = new TextLabel(QStringLiteral("INFORMATIONS"),
            theme.text().labelSmall.withLetterSpacing(0.8).withWeight(600).withColor(colors.onSurfaceVariant), inner);
        column->addWidget(heading);
        column->addSpacing(8);
        for (const DetailRow& row : m_content.rows) {
            auto* line = new QWidget(inner);
            line->setObjectName(QStringLiteral("detailRow"));
            line->setAccessibleName(row.label);
            auto* layout = new QHBoxLayout(line);
            // The bottom margin is what separates the rows, as the column has no spacing.
            layout->setContentsMargins(0, 0, 0, 10);
            layout->setSpacing(8);
            auto* icon = new QLabel(line);
            icon->setPixmap(AppIcon::pixmap(row.icon, 14, colors.onSurfaceVariant, devicePixelRatioF()));
            layout->addWidget(icon, 0, Qt::AlignTop);
            auto* label = new TextLabel(row.label, theme.text().bodySmall.withColor(colors.onSurfaceVariant), line);
            // One width for all labels lines the values up. Of the 287 px inside the margins, the
            // icon, the label and two gaps take 120, leaving 167 for the value, less when a scroll
            // bar shows.
            label->setFixedWidth(90);
            layout->addWidget(label, 0, Qt::AlignTop);
            auto* value = new TextLabel(row.value, theme.text().bodySmall.withColor(colors.onSurface), line);
            value->setObjectName(QStringLiteral("detailRowValue"));
            value->setWordWrap(true);
            layout->addWidget(value, 1, Qt::AlignTop);
            column->addWidget(line);
        }
    }
    // Takes the spare height of a tall panel, keeping the parts together at the top.
    column->addStretch(1);
    // The scroll area takes ownership here; inner has no parent until then, and its layout must be
    // in place before the call.
    scroll->setWidget(inner);
    m_layout->addWidget(m_body);
}

} // namespace korvane

#include "moc_detail_panel.cpp"
