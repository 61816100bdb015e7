/*
 * Maps the service's category names to the enum and picks the entries worth showing.
 */
#include "features/quota/domain/quota_breakdown.h"

namespace korvane {

QuotaBreakdownCategory quotaBreakdownCategoryFromString(const QString& text)
{
    // Upper-casing first lets "images" and "Images" both match the listed name.
    const QString name = text.toUpper();
    if (name == u"IMAGES")
        return QuotaBreakdownCategory::images;
    if (name == u"VIDEOS")
        return QuotaBreakdownCategory::videos;
    if (name == u"AUDIO")
        return QuotaBreakdownCategory::audio;
    if (name == u"DOCUMENTS")
        return QuotaBreakdownCategory::documents;
    if (name == u"COMPRESSED")
        return QuotaBreakdownCategory::compressed;
    if (name == u"OTHER")
        return QuotaBreakdownCategory::other;
    return QuotaBreakdownCategory::unknown;
}

QList<QuotaBreakdownEntry> QuotaBreakdown::visibleEntries() const
{
    QList<QuotaBreakdownEntry> visible;
    for (const QuotaBreakdownEntry& entry : entries) {
        // The count decides, not the size: a category holding one empty file stays, one with no
        // files goes.
        if (entry.fileCount > 0)
            visible.append(entry);
    }
    return visible;
}

} // namespace korvane
