/*
 * Builds the labels, icons, scrolling column, cards and messages of the storage pages, and paints
 * the quota ring. The builder functions return widgets parented to their caller's, with inner
 * layouts handed back through an out parameter for the caller to fill. The ring is fixed at
 * construction and draws itself from its ratio. The breakdown card instead follows a holder it
 * does not own: each state change empties its body and rebuilds it, and its retry button only asks
 * the holder to load, the result coming back as another state change.
 */
#include "features/storage/presentation/storage_widgets.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "features/quota/application/quota_breakdown_cubit.h"
#include "features/storage/presentation/storage_breakdown_widget.h"
#include "features/storage/presentation/storage_plan.h"
#include "l10n/app_l10n.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace korvane {

QString storageText(const QWidget* context, const char* french, const char* english)
{
    // Both texts are read as UTF-8, so accented literals must be stored in that encoding.
    return QString::fromUtf8(AppL10n::of(context).isFrench() ? french : english);
}

QLabel* storageLabel(const QString& text, QWidget* parent, std::function<TextStyle(const AppTheme&)> style,
    const char* name)
{
    auto* label = new QLabel(text, parent);
    // Without this, QLabel guesses the format and would render a text that looks like markup as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    // The style is handed over as a function of the theme rather than as a computed value, so it
    // can be evaluated against whichever theme applies to the label.
    TextStyleBinding::bind(label, std::move(style));
    return label;
}

QLabel* storageIcon(AppIconGlyph glyph, int size, const QColor& color, QWidget* parent)
{
    auto* icon = new QLabel(parent);
    // The parent's pixel ratio keeps the glyph sharp on high-density screens, so the parent must
    // not be null. The colour is baked into the pixmap.
    icon->setPixmap(AppIcon::pixmap(glyph, size, color, parent->devicePixelRatioF()));
    icon->setFixedSize(size, size);
    return icon;
}

// The column is written through the pointer before returning, so it must not be null; the caller
// adds its cards there, not to the scroll area.
QScrollArea* storageScrollColumn(QWidget* parent, const char* name, QVBoxLayout** column)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QString::fromLatin1(name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 16, 24, 32);
    auto* columnHost = new QWidget(content);
    columnHost->setMaximumWidth(720);
    *column = new QVBoxLayout(columnHost);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(16);
    centre->addStretch(1);
    // With stretches of 1, 100 and 1 the column takes nearly all the width of a narrow window;
    // once it reaches its 720 px maximum, the two sides share the rest equally and keep it
    // centred.
    centre->addWidget(columnHost, 100);
    centre->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

AppCard* storageCard(AppCardVariant variant, QVBoxLayout** body, QWidget* parent, const char* name)
{
    auto* card = new AppCard(variant, parent);
    card->setObjectName(QString::fromLatin1(name));
    card->setPadding(20);
    auto* content = new QWidget(card);
    *body = new QVBoxLayout(content);
    (*body)->setContentsMargins(0, 0, 0, 0);
    (*body)->setSpacing(10);
    // The content goes in with its layout already set and still empty; what the caller later adds
    // through body lands inside the card.
    card->setChild(content);
    return card;
}

QWidget* storageMessage(AppIconGlyph glyph, const QString& title, const QString& text, QWidget* parent,
    const QString& emphasis)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("storageMessage"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    // The theme is looked up from the parent, which must therefore exist.
    column->addWidget(storageIcon(glyph, 48, AppTheme::of(parent).colors().primary, box), 0, Qt::AlignHCenter);
    QLabel* heading = storageLabel(title, box,
        [](const AppTheme& theme) { return theme.text().titleMedium.withWeight(QFont::Bold); }, "storageMessageTitle");
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    QLabel* body = storageLabel(text, box,
        [](const AppTheme& theme) { return theme.text().bodyMedium.withColor(theme.colors().onSurfaceVariant); },
        "storageMessageText");
    body->setAlignment(Qt::AlignHCenter);
    column->addWidget(body);
    if (!emphasis.isEmpty()) {
        QLabel* line = storageLabel(emphasis, box,
            [](const AppTheme& theme) { return theme.text().bodyMedium.withWeight(QFont::DemiBold); },
            "storageMessageEmphasis");
        line->setAlignment(Qt::AlignHCenter);
        column->addWidget(line);
    }
    return box;
}

StorageRing::StorageRing(double ratio, const QColor& color, const QString& caption, QWidget* parent)
    : QWidget(parent)
    , m_ratio(ratio)
    , m_color(color)
    , m_caption(caption)
{
    setObjectName(QStringLiteral("storageRing"));
    setFixedSize(160, 160);
    const QString percent = QString::number(storagePercent(ratio)) + u'%';
    // The ring is painted, not made of labels, so assistive tools get its text here: a ratio of
    // 0.42 with the caption "used" reads "42% used".
    setAccessibleName(caption.isEmpty() ? percent : percent + u' ' + caption);
}

void StorageRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme theme = AppTheme::of(this);
    // The 14 px pen is centred on the outline, so an inset of half its width keeps the stroke
    // inside the widget: a 146 px circle in the 160 px square.
    const QRectF ring = QRectF(rect()).adjusted(7, 7, -7, -7);
    painter.setPen(QPen(theme.colors().surfaceContainerHigh, 14, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(ring);
    if (m_ratio > 0) {
        painter.setPen(QPen(m_color, 14, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
        // starts at the top (90 * 16) and the minus sign runs it clockwise: a ratio of 0.25 spans
        // -1440, a quarter turn.
        painter.drawArc(ring, 90 * 16, -int(std::round(m_ratio * 360 * 16)));
    }
    QFont big = theme.text().headlineSmall.font;
    big.setBold(true);
    painter.setFont(big);
    painter.setPen(m_color);
    const QString percent = QString::number(storagePercent(m_ratio)) + u'%';
    // With no caption the percentage is centred in the whole ring instead of sitting above the
    // caption line.
    if (m_caption.isEmpty()) {
        painter.drawText(QRectF(rect()), Qt::AlignCenter, percent);
        return;
    }
    // At 160 px high, the percentage ends at y = 90 and the caption starts at y = 92, so the pair
    // sits around the middle without overlapping.
    painter.drawText(QRectF(0, 0, width(), height() / 2.0 + 10), Qt::AlignHCenter | Qt::AlignBottom, percent);
    painter.setFont(theme.text().bodySmall.font);
    painter.setPen(theme.colors().onSurfaceVariant);
    painter.drawText(QRectF(0, height() / 2.0 + 12, width(), 20), Qt::AlignHCenter | Qt::AlignTop, m_caption);
}

// The holder is kept by reference and must outlive the card. The parent supplies the theme for the
// heading icon, so it must not be null.
StorageBreakdownCard::StorageBreakdownCard(
    QuotaBreakdownCubit& breakdown, AppIconGlyph glyph, StorageBreakdownTexts texts, QWidget* parent)
    : AppCard(AppCardVariant::Outlined, parent)
    , m_breakdown(breakdown)
    , m_texts(std::move(texts))
{
    setObjectName(QStringLiteral("storageBreakdownCard"));
    setPadding(20);
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(storageIcon(glyph, 20, AppTheme::of(parent).colors().primary, content));
    heading->addWidget(storageLabel(m_texts.title, content,
                           [](const AppTheme& theme) {
                               return theme.text().titleSmall.withWeight(QFont::Bold).withColor(theme.colors().primary);
                           },
                           "storageBreakdownTitle"),
        1);
    column->addLayout(heading);
    m_body = new QVBoxLayout;
    column->addLayout(m_body);
    setChild(content);
    // The signal only reports later changes, so the state the holder is already in needs the
    // direct call below. Both come after m_body and the child are set, since render() uses them.
    connect(&m_breakdown, &StateHolderBase::stateChanged, this, &StorageBreakdownCard::render);
    render();
}

void StorageBreakdownCard::render()
{
    // The body is emptied first, otherwise each state would be added under the previous one.
    clearCollaborationLayout(m_body);
    const QuotaBreakdownState& state = m_breakdown.state();
    QWidget* host = child();
    if (const auto* loaded = std::get_if<QuotaBreakdownLoaded>(&state)) {
        m_body->addWidget(new StorageBreakdownWidget(loaded->breakdown, host));
        return;
    }
    if (std::holds_alternative<QuotaBreakdownError>(state)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(storageIcon(AppIconGlyph::ErrorOutline, 20, AppTheme::of(this).colors().error, host));
        row->addWidget(storageLabel(m_texts.loadFailed, host, [](const AppTheme& theme) { return theme.text().bodyMedium; },
                           "storageBreakdownError"),
            1);
        auto* retry = new AppButton(m_texts.retry, AppButtonVariant::Text, host);
        retry->setObjectName(QStringLiteral("storageBreakdownRetry"));
        retry->setLeadingIcon(AppIconGlyph::Refresh);
        // The outcome is not awaited here; it reaches the card through stateChanged, which
        // replaces this row.
        connect(retry, &AppButton::clicked, this,
            [this] { fireAndForget(m_breakdown.load(), QStringLiteral("répartition du stockage")); });
        row->addWidget(retry);
        m_body->addLayout(row);
        return;
    }
    // Neither loaded nor failed: the remaining case is shown as loading.
    auto* ring = new ProgressRing(28, host);
    ring->setObjectName(QStringLiteral("storageBreakdownLoading"));
    m_body->addWidget(ring, 0, Qt::AlignHCenter);
}

} // namespace korvane

#include "moc_storage_widgets.cpp"
