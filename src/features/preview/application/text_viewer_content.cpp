/*
 * Loads a file for the text viewer under two limits: one on the bytes fetched, one on the
 * characters kept after decoding.
 */
#include "features/preview/application/text_viewer_content.h"

#include "features/files/data/preview_remote_datasource.h"
#include "features/preview/domain/preview_kind.h"
#include "shared_models/failure.h"

#include <QStringDecoder>

namespace korvane {

TextViewerContent TextViewerContent::decode(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    TextViewerContent content;
    // A text of exactly 200000 units is left whole and not marked; with 200001 the last is cut and
    // the flag is set.
    if (text.size() > kMaxCharacters) {
        text.truncate(kMaxCharacters);
        content.truncated = true;
    }
    content.text = std::move(text);
    return content;
}

// The item is taken by value, so its ids stay valid in the coroutine even if the caller's copy
// goes away during the request.
QCoro::Task<TextViewerContent> TextViewerContent::load(PreviewRemoteDatasource& datasource, DriveItem item)
{
    if (item.size > kTextViewerMaxBytes)
        throw PayloadTooLargeFailure(kTooLargeMessage);
    const QByteArray bytes = co_await datasource.getFileContentBytes(item.driveId, item.id, kTextViewerMaxBytes);
    co_return decode(bytes);
}

} // namespace korvane
