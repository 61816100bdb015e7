/*
 * Turns one quota breakdown into a stacked bar and a legend, both built in the constructor; the
 * widget keeps no breakdown, so new figures need a new widget. The visible entries set the order
 * for everything: colours, weights and legend rows are made from the same sequence, and the bar
 * pairs colour and weight by index. storageCategoryStyle() supplies the colour for both the bar
 * and the swatches, which ties a legend row to its segment. The two small painted widgets keep
 * their own copies of what they draw.
 */
#include "features/storage/presentation/storage_breakdown_widget.h"

#include "core/utils/format_bytes.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace korvane {

namespace {

// The switch has no default branch, so a compiler that checks enum switches can point out a new
// category without a glyph. The unknown category, or a value outside the enumerators, reaches the
// last return.
AppIconGlyph storageCategoryGlyph(QuotaBreakdownCategory category)
{
    switch (category) {
    case QuotaBreakdownCategory::images:
        return AppIconGlyph::Image;
    case QuotaBreakdownCategory::videos:
        return AppIconGlyph::Video;
    case QuotaBreakdownCategory::audio:
        return AppIconGlyph::Audio;
    case QuotaBreakdownCategory::documents:
        return AppIconGlyph::Document;
    case QuotaBreakdownCategory::compressed:
        return AppIconGlyph::FolderZip;
    case QuotaBreakdownCategory::other:
        return AppIconGlyph::File;
    case QuotaBreakdownCategory::unknown:
        break;
    }
    return AppIconGlyph::ShieldQuestion;
}

// The 16-pixel stacked bar with rounded ends.
class StorageStackedBar : public QWidget {
public:
    // Both lists must have the same length, and non-empty weights must add up to more than zero:
    // painting reads a colour for each weight and divides by their sum. segmentWeights() ensures
    // the second by giving each entry at least 1.
    StorageStackedBar(QList<QColor> colors, QList<int> weights, QWidget* parent)
        : QWidget(parent)
        , m_colors(std::move(colors))
        , m_weights(std::move(weights))
    {
        setObjectName(QStringLiteral("storageStackedBar"));
        setFixedHeight(16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        // Segments are plain rectangles; clipping them to one rounded shape rounds the outer ends
        // and leaves the joints between categories straight. The radius of 8 is half the fixed
        // height of 16.
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        painter.setClipPath(clip);
        // The weights are divided by their own sum, not by 1000, because rounding and the minimum
        // of 1 can shift it. Weights 999, 1 and 1 make 1001: on a bar 400 pixels wide they take
        // about 399.2, 0.4 and 0.4 pixels, and still fill it exactly.
        int total = 0;
        for (const int weight : std::as_const(m_weights))
            total += weight;
        qreal x = 0;
        for (int i = 0; i < m_weights.size(); ++i) {
            const qreal segment = width() * qreal(m_weights.at(i)) / qreal(total);
            painter.fillRect(QRectF(x, 0, segment, height()), m_colors.at(i));
            x += segment;
        }
    }

private:
    QList<QColor> m_colors;
    QList<int> m_weights;
};

class StorageSwatch : public QWidget {
public:
    StorageSwatch(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedSize(12, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the default pen would outline the swatch in another colour.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
    }

private:
    QColor m_color;
};

} // namespace

// These colours are fixed rather than taken from the theme, so a category looks the same in the
// light and dark themes. The unknown category gets a label and colour of its own through the last
// return.
StorageCategoryStyle storageCategoryStyle(QuotaBreakdownCategory category)
{
    switch (category) {
    case QuotaBreakdownCategory::images:
        return { QStringLiteral("Images"), QColor(0x02, 0x88, 0xD1) };
    case QuotaBreakdownCategory::videos:
        return { QStringLiteral("Vidéos"), QColor(0xC6, 0x28, 0x28) };
    case QuotaBreakdownCategory::audio:
        return { QStringLiteral("Audio"), QColor(0xEF, 0x6C, 0x00) };
    case QuotaBreakdownCategory::documents:
        return { QStringLiteral("Documents"), QColor(0x0C, 0x60, 0xF7) };
    case QuotaBreakdownCategory::compressed:
        return { QStringLiteral("Archives"), QColor(0x26, 0xA6, 0x9A) };
    case QuotaBreakdownCategory::other:
        return { QStringLiteral("Autres"), QColor(0x6A, 0x1B, 0x9A) };
    case QuotaBreakdownCategory::unknown:
        break;
    }
    return { QStringLiteral("Inconnu"), QColor(0x60, 0x7D, 0x8B) };
}

QList<int> StorageBreakdownWidget::segmentWeights(const QuotaBreakdown& breakdown)
{
    QList<int> weights;
    // This also keeps the division below from a zero total.
    if (breakdown.totalSize < 1)
        return weights;
    for (const QuotaBreakdownEntry& entry : breakdown.visibleEntries()) {
        // The sizes become doubles first, since an integer division would give 0 for any share
        // below the whole. One byte of three gives 333; one byte of a million gives 0.001, which
        // rounds to 0 and is raised to 1 on the next line.
        const long weight = std::lround(double(entry.totalSize) / double(breakdown.totalSize) * 1000.0);
        weights.append(weight <= 0 ? 1 : int(weight));
    }
    return weights;
}

QString StorageBreakdownWidget::fileCountText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 fichier") : QString::number(count) + QStringLiteral(" fichiers");
}

StorageBreakdownWidget::StorageBreakdownWidget(const QuotaBreakdown& breakdown, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("storageBreakdown"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The test is on the number of files, not on bytes: files that are all empty still get their
    // legend.
    if (breakdown.totalCount == 0) {
        auto* empty = new EmptyState(AppIconGlyph::Folder, QStringLiteral("Aucun fichier pour le moment"),
            QStringLiteral("Téléversez votre premier fichier depuis l'onglet Accueil."), nullptr, this);
        empty->setObjectName(QStringLiteral("storageBreakdownEmpty"));
        column->addWidget(empty);
        return;
    }
    const QList<QuotaBreakdownEntry> visible = breakdown.visibleEntries();
    const QList<int> weights = segmentWeights(breakdown);
    // The weights are empty when the total is below one byte, and the bar is then left out, as it
    // would have nothing to divide.
    if (!weights.isEmpty()) {
        QList<QColor> colors;
        // segmentWeights() walks the visible entries of the same breakdown, so colour i belongs to
        // weight i. Filtering or sorting one side alone would paint segments in the wrong colours.
        for (const QuotaBreakdownEntry& entry : visible)
            colors.append(storageCategoryStyle(entry.category).color);
        column->addWidget(new StorageStackedBar(colors, weights, this));
    }
    auto* legend = new QVBoxLayout;
    legend->setSpacing(8);
    const QColor muted = AppTheme::of(this).colors().onSurfaceVariant;
    for (const QuotaBreakdownEntry& entry : visible) {
        const StorageCategoryStyle style = storageCategoryStyle(entry.category);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new StorageSwatch(style.color, this));
        auto* icon = new QLabel(this);
        icon->setPixmap(AppIcon::pixmap(storageCategoryGlyph(entry.category), 16, muted, devicePixelRatioF()));
        row->addWidget(icon);
        auto* label = new QLabel(style.label, this);
        label->setObjectName(QStringLiteral("storageLegendLabel"));
        TextStyleBinding::bind(label, [](const AppTheme& theme) { return theme.text().bodyMedium; });
        row->addWidget(label, 1);
        auto* size = new QLabel(formatBytes(entry.totalSize), this);
        size->setObjectName(QStringLiteral("storageLegendSize"));
        TextStyleBinding::bind(size, [](const AppTheme& theme) { return theme.text().bodyMedium.withWeight(QFont::DemiBold); });
        row->addWidget(size);
        auto* count = new QLabel(fileCountText(entry.fileCount), this);
        count->setObjectName(QStringLiteral("storageLegendCount"));
        // Each legend row is a separate layout with no shared columns. The common minimum width
        // and right alignment line the counts up; a text wider than 80 pixels pushes the size of
        // its own row to the left.
        count->setMinimumWidth(80);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        TextStyleBinding::bind(count,
            [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant); });
        row->addWidget(count);
        legend->addLayout(row);
    }
    column->addLayout(legend);
}

} // namespace korvane

#include "moc_storage_breakdown_widget.cpp"
