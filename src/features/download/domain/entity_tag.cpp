/*
 * Checks the form of entity tags character by character and compares two of them, refusing weak or
 * missing ones.
 */
#include "features/download/domain/entity_tag.h"

namespace korvane {

bool isStrongEntityTag(const std::optional<QString>& tag)
{
    // The minimum of two keeps a lone quote from serving as both ends; an empty quoted tag passes.
    if (!tag || tag->size() < 2 || !tag->startsWith(QLatin1Char('"')) || !tag->endsWith(QLatin1Char('"')))
        return false;
    // Between the quotes: visible characters but '"', or bytes beyond ASCII.
    for (qsizetype i = 1; i + 1 < tag->size(); ++i) {
        const char16_t c = tag->at(i).unicode();
        const bool visible = c == 0x21 || (c >= 0x23 && c <= 0x7E) || (c >= 0x80 && c <= 0xFF);
        if (!visible)
            return false;
    }
    return true;
}

bool strongEntityTagsMatch(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return isStrongEntityTag(a) && isStrongEntityTag(b) && *a == *b;
}

} // namespace korvane
