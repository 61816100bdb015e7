/*
 * Paints the three ways of opening a shared item as clickable cards, stacks them in a group, and
 * draws a tinted error strip with a retry button. A click travels from a card to the group, which
 * emits the card's mode as chosen. The click itself leaves the highlight alone: the selection
 * moves when the owner calls setSelected on the group, which hands it down to each card. The busy
 * state goes down the same way, as dimming plus disabling. Colours are looked up from the theme on
 * each paint, so setters just store a flag and ask for a repaint.
 */
#include "features/sharing/presentation/general_access_cards.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/icon_label.h"
#include "design_system/controls/text_label.h"
#include "design_system/support/app_icon.h"
#include "design_system/color/color_scheme.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace korvane {

namespace {

// The switch has no default, so a compiler that checks enum switches can point here when a mode is
// added. The return after it covers a value outside the three modes and falls back to the globe.
AppIconGlyph accessCardGlyph(GeneralAccessMode mode)
{
    switch (mode) {
    case GeneralAccessMode::restricted:
        return AppIconGlyph::Business;
    case GeneralAccessMode::publicLink:
        return AppIconGlyph::Globe;
    case GeneralAccessMode::passwordLink:
        return AppIconGlyph::Lock;
    }
    return AppIconGlyph::Globe;
}

constexpr int kAccessCardHeight = 60;

} // namespace

// Title and subtitle are also given to the button as text and accessible strings, because
// paintEvent draws them by hand and a screen reader could not get them from the pixels.
GeneralAccessCard::GeneralAccessCard(GeneralAccessMode mode, QWidget* parent)
    : QAbstractButton(parent)
    , m_mode(mode)
{
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the card when the pointer enters or leaves; the hover tint in paintEvent
    // reads underMouse() and would otherwise go stale.
    setAttribute(Qt::WA_Hover);
    // The width may grow with the column, while the height stays at the 60 px of sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(titleOf(mode));
    setAccessibleName(titleOf(mode));
    setAccessibleDescription(subtitleOf(mode));
}

// Static, so the text is available without a card. The constructor, setSelected and paintEvent all
// take it from here, which keeps the spoken and the painted title alike. A value outside the enum
// gives an empty string.
QString GeneralAccessCard::titleOf(GeneralAccessMode mode)
{
    switch (mode) {
    case GeneralAccessMode::restricted:
        return QStringLiteral("Restreint");
    case GeneralAccessMode::publicLink:
        return QStringLiteral("Lien public");
    case GeneralAccessMode::passwordLink:
        return QStringLiteral("Lien protege");
    }
    return {};
}

QString GeneralAccessCard::subtitleOf(GeneralAccessMode mode)
{
    switch (mode) {
    case GeneralAccessMode::restricted:
        return QStringLiteral("Seules les personnes ajoutees peuvent ouvrir");
    case GeneralAccessMode::publicLink:
        return QStringLiteral("Toute personne avec le lien peut consulter");
    case GeneralAccessMode::passwordLink:
        return QStringLiteral("Mot de passe requis pour acceder");
    }
    return {};
}

void GeneralAccessCard::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    // Built afresh from the title instead of from the current name, so the suffix cannot pile up
    // and goes away on deselection.
    setAccessibleName(titleOf(m_mode) + (selected ? QStringLiteral(" (choisi)") : QString()));
    update();
}

void GeneralAccessCard::setDimmed(bool dimmed)
{
    if (m_dimmed == dimmed)
        return;
    m_dimmed = dimmed;
    update();
}

QSize GeneralAccessCard::sizeHint() const
{
    return { 320, kAccessCardHeight };
}

QSize GeneralAccessCard::minimumSizeHint() const
{
    return { 200, kAccessCardHeight };
}

// Draws from back to front: card, focus ring, icon tile, two lines of text, then the tick. The
// base class paints nothing here, so every visible state has to be handled in this method.
void GeneralAccessCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity stays set on the painter, so it fades all that follows, text and icon included.
    if (m_dimmed)
        painter.setOpacity(0.6);
    const AppTheme& theme = AppTheme::of(this);
    const ColorScheme colors = theme.colors();
    // The 1 px inset leaves room for the outline, which is centred on the path: the 1.5 px pen of
    // a selected card reaches 0.75 px outwards and is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    if (m_selected) {
        painter.fillPath(shape, blendOver(colors.surface, withAlpha(colors.primaryContainer, 0.35)));
        painter.setPen(QPen(colors.primary, 1.5));
    } else {
        painter.fillPath(shape, colors.surface);
        if (underMouse() && isEnabled())
            painter.fillPath(shape, withAlpha(colors.onSurface, 0.04));
        painter.setPen(QPen(colors.outlineVariant, 1));
    }
    painter.drawPath(shape);
    if (hasFocus()) {
        // The ring lies 2 px inside the card's outline, and its radius is smaller by the same 2 px
        // (10 instead of 12), so the two corners run parallel.
        painter.setPen(QPen(withAlpha(colors.primary, 0.6), 2));
        painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), 10, 10);
    }

    const QRectF tile(14, (height() - 32) / 2.0, 32, 32);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, 8, 8);
    painter.fillPath(tileShape, m_selected ? colors.primary : colors.surfaceContainerHigh);
    AppIcon::paint(painter, accessCardGlyph(m_mode), tile.adjusted(7, 7, -7, -7),
        m_selected ? colors.onPrimary : colors.onSurfaceVariant);

    const qreal textLeft = tile.right() + 12;
    const qreal checkSize = 20;
    // A selected card gives up 30 px of text for the tick and its gap. At a width of 320 the text
    // starts at 58 and ends at 306, or at 276 when selected, with the tick from 286 to 306.
    const qreal textRight = width() - 14 - (m_selected ? checkSize + 10 : 0);
    const TextStyle titleStyle = TextLabel::style(theme, TextLevel::bodyMedium, TextTone::standard);
    QFont titleFont = titleStyle.font;
    titleFont.setWeight(QFont::DemiBold);
    const TextStyle subtitleStyle = TextLabel::style(theme, TextLevel::bodySmall, TextTone::muted);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleStyle.font);
    // Both lines and the 2 px between them are centred as one block, so the text stays in the
    // middle whatever the font heights are.
    const qreal block = titleMetrics.height() + 2 + subtitleMetrics.height();
    const qreal top = (height() - block) / 2.0;
    // Kept at 1 or more, since a very narrow card would otherwise give a negative width to the
    // elision and the text rectangles.
    const qreal textWidth = std::max<qreal>(textRight - textLeft, 1);
    painter.setFont(titleFont);
    painter.setPen(m_selected ? colors.primary : titleStyle.color);
    painter.drawText(QRectF(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(titleOf(m_mode), Qt::ElideRight, textWidth));
    painter.setFont(subtitleStyle.font);
    painter.setPen(subtitleStyle.color);
    painter.drawText(QRectF(textLeft, top + titleMetrics.height() + 2, textWidth, subtitleMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, subtitleMetrics.elidedText(subtitleOf(m_mode), Qt::ElideRight, textWidth));
    if (m_selected) {
        const QRectF check(width() - 14 - checkSize, (height() - checkSize) / 2.0, checkSize, checkSize);
        AppIcon::paint(painter, AppIconGlyph::CheckCircle, check, colors.primary);
    }
}

GeneralAccessCards::GeneralAccessCards(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("generalAccessCards"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (GeneralAccessMode mode :
        { GeneralAccessMode::restricted, GeneralAccessMode::publicLink, GeneralAccessMode::passwordLink }) {
        auto* card = new GeneralAccessCard(mode, this);
        card->setObjectName(QStringLiteral("generalAccessCard"));
        card->setToolTip(GeneralAccessCard::subtitleOf(mode));
        // The mode is captured by value, as the loop variable is gone by the time a click arrives.
        connect(card, &QAbstractButton::clicked, this, [this, mode] {
            if (!m_busy)
                Q_EMIT chosen(mode);
        });
        column->addWidget(card);
        m_cards.append(card);
    }
}

// Compares every card with the mode, so selecting one clears the others. It emits nothing, so an
// owner may call it from its chosen handler without starting a loop. No card is highlighted before
// the first call.
void GeneralAccessCards::setSelected(GeneralAccessMode mode)
{
    for (GeneralAccessCard* card : std::as_const(m_cards))
        card->setSelected(card->mode() == mode);
}

// Dimming and disabling go together: the first is the look, the second stops clicks and also the
// hover tint, which asks for isEnabled(). The selection is kept throughout.
void GeneralAccessCards::setBusy(bool busy)
{
    m_busy = busy;
    for (GeneralAccessCard* card : std::as_const(m_cards)) {
        card->setDimmed(busy);
        card->setEnabled(!busy);
    }
}

LinkAccessError::LinkAccessError(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("linkAccessError"));
    const ColorScheme colors = AppTheme::of(this).colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(new IconLabel(AppIconGlyph::ErrorOutline, 18, colors.error, this), 0, Qt::AlignVCenter);
    m_message = TextLabel::paragraph(QString(), TextLevel::bodySmall, TextTone::standard, this);
    m_message->setObjectName(QStringLiteral("linkAccessErrorMessage"));
    // The message takes all the spare width, which keeps the retry button at the right edge.
    row->addWidget(m_message, 1);
    auto* retry = new AppButton(QStringLiteral("Réessayer"), AppButtonVariant::Text, this);
    retry->setObjectName(QStringLiteral("linkAccessRetry"));
    connect(retry, &QAbstractButton::clicked, this, &LinkAccessError::retryRequested);
    row->addWidget(retry, 0, Qt::AlignVCenter);
}

void LinkAccessError::setMessage(const QString& message)
{
    m_message->setText(message);
}

void LinkAccessError::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme colors = AppTheme::of(this).colors();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, withAlpha(colors.errorContainer, 0.5));
}

} // namespace korvane

#include "moc_general_access_cards.cpp"
