/*
 * Shows the storage figure in the rail, as a percentage with a bar and a usage line when there is
 * an allowance, or as the space used when there is none. Each show event starts a load, and the
 * cubit's state change then brings the result to render(). Theme changes go there too, since fonts
 * and colours are set on each pass.
 */
#include "features/quota/presentation/rail_storage_gauge.h"

#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "design_system/theme/app_theme.h"
#include "features/quota/presentation/quota_bar.h"
#include "features/quota/application/shown_quota_cubit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace korvane {

namespace {

// Plain text format keeps Qt from interpreting markup in whatever the label is given.
QLabel* railGaugeLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setRailGaugeLook(QLabel* label, const TextStyle& style)
{
    style.applyTo(label);
}

} // namespace

RailStorageGauge::RailStorageGauge(ShownQuotaCubit& quota, QWidget* parent)
    : QWidget(parent)
    , m_quota(&quota)
{
    setObjectName(QStringLiteral("railStorageGauge"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The gaps differ, 8 above the bar and 4 below it, so they are added one by one and the
    // layout's own spacing is zero.
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_title = railGaugeLabel("railStorageTitle", this);
    m_title->setText(QStringLiteral("Stockage"));
    m_figure = railGaugeLabel("railStorageFigure", this);
    m_figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_title);
    row->addStretch(1);
    row->addWidget(m_figure);
    column->addLayout(row);
    column->addSpacing(8);
    m_bar = new QuotaBar(QStringLiteral("railStorageBar"), QuotaBar::Track::highest, this);
    column->addWidget(m_bar);
    column->addSpacing(4);
    m_usage = railGaugeLabel("railStorageUsage", this);
    m_usage->setWordWrap(true);
    column->addWidget(m_usage);
    connect(&quota, &StateHolderBase::stateChanged, this, &RailStorageGauge::render);
    render();
}

QString RailStorageGauge::percentText(const QuotaSummary& summary)
{
    // A ratio of 0.424 gives 42.9 and so 42, while 0.426 gives 43.1 and so 43. ratio() stops at 1,
    // so the text never passes 100%.
    const int percent = int(std::floor(summary.ratio() * 100.0 + 0.5));
    return QString::number(percent) + QStringLiteral("% utilisé");
}

QString RailStorageGauge::usageText(const QuotaSummary& summary)
{
    // render() calls this only with an allowance above 0; the fallback keeps a summary without one
    // from being dereferenced.
    return formatBytes(summary.usedBytes) + QStringLiteral(" / ") + formatBytes(summary.quotaBytes.value_or(0))
        + QStringLiteral(" utilises");
}

void RailStorageGauge::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_quota)
        fireAndForget(m_quota->load(), QStringLiteral("jauge de stockage"));
}

void RailStorageGauge::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        render();
}

void RailStorageGauge::render()
{
    const std::optional<QuotaSummary> summary = m_quota ? m_quota->state() : std::nullopt;
    // Children hidden leave a zero-height gauge that is still "shown", so it keeps
    // asking for a figure each time the rail opens.
    m_title->setVisible(summary.has_value());
    m_figure->setVisible(summary.has_value());
    // QWIDGETSIZE_MAX lifts the height limit again once a figure is back.
    setMaximumHeight(summary ? QWIDGETSIZE_MAX : 0);
    const AppTheme& theme = AppTheme::of(this);
    const ColorScheme& colors = theme.colors();
    const QColor muted = colors.onSurfaceVariant;
    setRailGaugeLook(m_title, theme.text().bodyMedium.withWeight(QFont::DemiBold).withColor(colors.onSurface));
    setRailGaugeLook(m_usage, theme.text().bodySmall.withColor(muted));
    // An allowance of 0 or less counts as none, in line with ratio(), which returns 0 for it.
    const bool limited = summary && summary->quotaBytes && *summary->quotaBytes > 0;
    // Set before the early returns, so a bar and usage line left from an earlier figure are hidden
    // when the allowance or the whole summary goes.
    m_bar->setVisible(limited);
    m_usage->setVisible(limited);
    if (!summary)
        return;
    if (!limited) {
        // `configured` is not consulted here: a summary with no tenant quota still shows its used
        // bytes, where QuotaGauge shows nothing.
        m_figure->setText(formatBytes(summary->usedBytes));
        setRailGaugeLook(m_figure, theme.text().bodySmall.withColor(muted));
        return;
    }
    // One flag colours both figure and bar, with no separate step for a full quota as in
    // QuotaGauge.
    const bool warning = summary->isWarning();
    m_figure->setText(percentText(*summary));
    setRailGaugeLook(m_figure,
        theme.text().bodySmall.withWeight(QFont::DemiBold).withColor(warning ? colors.error : muted));
    m_bar->set(summary->ratio(), warning ? colors.error : colors.primary);
    m_usage->setText(usageText(*summary));
}

} // namespace korvane

#include "moc_rail_storage_gauge.cpp"
