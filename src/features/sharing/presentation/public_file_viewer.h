#pragma once

#include "features/sharing/domain/public_file_kind.h"
#include "features/sharing/presentation/image_viewer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace korvane {

// Fetches a file's bytes later.
using PublicBytesLoader = std::function<QCoro::Task<QByteArray>()>;

// Shows one shared file by its kind: a picture, plain or Markdown text, an archive's
// listing, or a card inviting to download it. The kind is resolved once; the bytes are
// fetched at most once, only for the kinds that show them and only when the file's
// known size is within what a preview may hold. A picture is decoded beside the window,
// the spinner showing meanwhile; a viewer closed by then gets nothing.
class PublicFileViewer : public QWidget {
    Q_OBJECT
public:
    PublicFileViewer(const QString& name, const std::optional<QString>& mimeType, std::optional<qint64> sizeBytes,
        PublicBytesLoader loader, QWidget* parent = nullptr);

    PublicViewerKind kind() const { return m_kind; }
    // What decodes a picture (ImageViewer::decode unless replaced); called on a worker thread.
    void setDecoder(ImageViewer::Decoder decoder);
    static constexpr qint64 kPreviewCap = 20 * 1024 * 1024;

Q_SIGNALS:
    // The bytes arrived (or failed), a picture was decoded, and the view was built.
    void settled();

private:
    void showContent(QWidget* content);
    void showBytes(const QByteArray& bytes);
    void showError();
    static QCoro::Task<> fetch(QPointer<PublicFileViewer> viewer, PublicBytesLoader loader);
    QWidget* cardFor(PublicViewerKind kind);

    QString m_name;
    PublicViewerKind m_kind;
    ImageViewer::Decoder m_decoder;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
};

} // namespace korvane
