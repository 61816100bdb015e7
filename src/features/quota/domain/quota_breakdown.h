#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace korvane {

enum class QuotaBreakdownCategory { images, videos, audio, documents, compressed, other, unknown };

// Any case of the service's names; an empty or unlisted name is `unknown`.
QuotaBreakdownCategory quotaBreakdownCategoryFromString(const QString& text);

struct QuotaBreakdownEntry {
    QuotaBreakdownCategory category = QuotaBreakdownCategory::unknown;
    qint64 fileCount = 0;
    qint64 totalSize = 0;

    bool operator==(const QuotaBreakdownEntry&) const = default;
};

// The tenant's stored files by category, in the service's order.
struct QuotaBreakdown {
    QList<QuotaBreakdownEntry> entries;
    qint64 totalCount = 0;
    qint64 totalSize = 0;

    // The entries that hold at least one file, in order.
    QList<QuotaBreakdownEntry> visibleEntries() const;

    bool operator==(const QuotaBreakdown&) const = default;
};

} // namespace korvane
