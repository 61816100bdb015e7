#include "features/files/domain/document_placeholder_kind.h"

namespace korvane {

std::optional<DocumentPlaceholderKind> placeholderKindForMime(const std::optional<QString>& mimeType)
{
    const QString mime = mimeType.value_or(QString()).toLower();
    if (mime == u"application/vnd.ms-excel"
        || mime == u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
        || mime == u"application/vnd.oasis.opendocument.spreadsheet")
        return DocumentPlaceholderKind::spreadsheet;
    if (mime == u"application/vnd.ms-powerpoint"
        || mime == u"application/vnd.openxmlformats-officedocument.presentationml.presentation"
        || mime == u"application/vnd.oasis.opendocument.presentation")
        return DocumentPlaceholderKind::presentation;
    if (mime == u"application/msword"
        || mime == u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"
        || mime == u"application/vnd.oasis.opendocument.text")
        return DocumentPlaceholderKind::textPage;
    return std::nullopt;
}

} // namespace korvane
