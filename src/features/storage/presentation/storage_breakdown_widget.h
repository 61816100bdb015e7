#pragma once

#include "features/quota/domain/quota_breakdown.h"

#include <QColor>
#include <QList>
#include <QWidget>

namespace korvane {

// A category's label and colour on the storage pages.
struct StorageCategoryStyle {
    QString label;
    QColor color;
};
StorageCategoryStyle storageCategoryStyle(QuotaBreakdownCategory category);

// One breakdown: a stacked bar of the categories that hold files, in order, each
// segment as wide as its share of the bytes (at least one thousandth, so a tiny
// category stays visible), and a legend with bytes and file counts. An empty view when
// there are no files.
class StorageBreakdownWidget : public QWidget {
    Q_OBJECT
public:
    explicit StorageBreakdownWidget(const QuotaBreakdown& breakdown, QWidget* parent = nullptr);

    // Per visible entry: its share of 1000, rounded, at least 1; none when the total is
    // below one byte.
    static QList<int> segmentWeights(const QuotaBreakdown& breakdown);
    // "1 fichier", "2 fichiers".
    static QString fileCountText(qint64 count);
};

} // namespace korvane
