#pragma once

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QThreadPool;

namespace korvane {

// A picture's bytes decoded as a `side` x `side` square that covers it (decoded at that
// size, never at full size, then cropped), under the public previews' memory limit; null
// when it cannot be read, when it would take more than that limit at full size, or when
// it is so thin that covering the square would blow it up. Safe on any thread.
QImage decodePublicThumbnail(const QByteArray& bytes, int side);

// The decoded pictures of one shared-folder view's thumbnails. The bytes come from the
// application's PublicThumbnailCache; the decoding runs on worker threads (two at most,
// for all views together), one decoding per picture at a time. A result that arrives once
// its folder is no longer shown is dropped, and one that arrives after the view is gone
// reaches nothing. What was decoded is kept, the oldest dropped first beyond kMaxPictures,
// a picture that cannot be read included, so it is not decoded again.
class PublicThumbnailPictures : public QObject {
    Q_OBJECT
public:
    using Decoder = std::function<QImage(const QByteArray& bytes, int side)>;

    // Twice the grid's 48 px tile: sharp on a high-density screen, small in memory.
    static constexpr int kSide = 96;
    static constexpr int kMaxPictures = 256;

    explicit PublicThumbnailPictures(QObject* parent = nullptr);
    ~PublicThumbnailPictures() override;

    // What decodes (decodePublicThumbnail unless replaced); called on a worker thread.
    void setDecoder(Decoder decoder);
    // The folder the view shows; decodings started for another one drop their result.
    void showFolder(const QString& folder);

    // The picture of `key` once decoded; a null icon while it decodes and when it cannot
    // be read.
    QIcon cached(const QString& key) const;
    // As cached(), and starts decoding `bytes` for the folder shown when nothing was
    // decoded for `key` yet and no decoding of it runs.
    QIcon picture(const QString& key, const QByteArray& bytes);
    bool isDecoding(const QString& key) const { return m_pending.contains(key); }

    // The pool the decodings of every view share (pictureDecodingPool), whole pictures
    // opened in the file view and the gallery included (tests wait on it).
    static QThreadPool& pool();

Q_SIGNALS:
    // `key` was decoded into a picture for the folder shown.
    void decoded(const QString& key);

private:
    void keep(const QString& key, const QIcon& icon);

    Decoder m_decoder;
    QString m_folder;
    // The folder each running decoding was started for.
    QHash<QString, QString> m_pending;
    QHash<QString, QIcon> m_pictures;
    QStringList m_order;
};

} // namespace korvane
