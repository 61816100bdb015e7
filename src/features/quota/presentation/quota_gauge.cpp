/*
 * Shows the current quota figure as a line of text over a bar. The cubit's state changes and theme
 * changes both lead to render(), which reads the state afresh and sets visibility, text and colour
 * together. Showing the widget can also start a load, whose result comes back through the same
 * signal.
 */
#include "features/quota/presentation/quota_gauge.h"

#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "design_system/theme/app_theme.h"
#include "features/quota/presentation/quota_bar.h"
#include "design_system/theme/text_style_binding.h"
#include "features/quota/application/shown_quota_cubit.h"

#include <QEvent>
#include <QLabel>
#include <QPainterPath>
#include <QVBoxLayout>

namespace korvane {

namespace {

const QColor kQuotaWarningOrange(0xEF, 0x6C, 0x00);

} // namespace

QuotaGauge::QuotaGauge(ShownQuotaCubit& summary, QWidget* parent)
    : QWidget(parent)
    , m_summary(&summary)
{
    setObjectName(QStringLiteral("quotaGauge"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("quotaGaugeText"));
    m_text->setTextFormat(Qt::PlainText);
    TextStyleBinding::bind(m_text,
        [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant); });
    column->addWidget(m_text);
    m_bar = new QuotaBar(QStringLiteral("quotaGaugeBar"), QuotaBar::Track::high, this);
    column->addWidget(m_bar);
    connect(&summary, &StateHolderBase::stateChanged, this, &QuotaGauge::render);
    // The connection reports later changes only, so the state already held is drawn here.
    render();
}

QColor QuotaGauge::severityColor(const QuotaSummary& summary, const QColor& primary, const QColor& error)
{
    // Tested before the warning, which a nearly full quota usually meets as well: with a threshold
    // of 0.8, a ratio of 0.99 is both and must give the error colour, while 0.85 gives orange.
    if (summary.ratio() >= QuotaSummary::kFullRatio)
        return error;
    if (summary.isWarning())
        return kQuotaWarningOrange;
    return primary;
}

void QuotaGauge::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The QPointer turns null when the cubit is destroyed, so a gauge that outlives it loads
    // nothing.
    if (m_loadsWhenShown && m_summary)
        fireAndForget(m_summary->load(), QStringLiteral("jauge de stockage"));
}

void QuotaGauge::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The bar keeps the colour it was last given, so a theme change needs a new render to replace
    // it.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        render();
}

void QuotaGauge::render()
{
    const std::optional<QuotaSummary> summary = m_summary ? m_summary->state() : std::nullopt;
    const bool shown = summary && summary->configured;
    m_text->setVisible(shown);
    // Unlimited storage has no share to fill, so only the text is shown.
    m_bar->setVisible(shown && summary->quotaBytes);
    // Hidden children leave a zero-height gauge, still "shown", so the rail's gauge
    // keeps asking for a figure each time it is put on screen.
    setMaximumHeight(shown ? QWIDGETSIZE_MAX : 0);
    if (!shown)
        return;
    if (!summary->quotaBytes) {
        m_text->setText(formatBytes(summary->usedBytes) + QStringLiteral(" / Illimite"));
        return;
    }
    m_text->setText(formatBytes(summary->usedBytes) + QStringLiteral(" / ") + formatBytes(*summary->quotaBytes));
    const ColorScheme colors = AppTheme::of(this).colors();
    m_bar->set(summary->ratio(), severityColor(*summary, colors.primary, colors.error));
}

} // namespace korvane

#include "moc_quota_gauge.cpp"
