#pragma once

#include "core/common/lifetime_guard.h"
#include "features/sharing/presentation/image_viewer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QToolButton;

namespace korvane {

class GalleryPager;
class ShareElidedLabel;

// One picture of a shared folder: its name and its path inside the folder.
struct PublicGalleryImage {
    QString name;
    QString path;
};

// The start index kept inside 0 .. count - 1.
int clampGalleryIndex(int index, qsizetype count);

// The pictures of a shared folder, one at a time over the whole page: a drag, a
// touchpad swipe or the arrows slide to the neighbours and stop at the ends, Escape or
// the back button leave. Each picture is fetched once, when it first comes into view, and
// decoded beside the window only while it is the one shown: sliding on drops the result
// of the picture left behind (its bytes are kept, it is decoded again when it comes back),
// and a gallery closed meanwhile gets nothing.
class PublicImageGalleryScreen : public QWidget {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<QByteArray>(QString path)>;
    // Stores the picture and returns where; throws when it cannot.
    using Downloader = std::function<QCoro::Task<QString>(QString name, QString path)>;

    PublicImageGalleryScreen(QList<PublicGalleryImage> images, int start, Loader loader, Downloader downloader,
        QWidget* parent = nullptr);

    int index() const { return m_index; }
    QString counterText() const;
    // Slides to the picture, kept inside the ends.
    void goTo(int index);
    GalleryPager* pager() const { return m_pager; }
    // What decodes the pictures (ImageViewer::decode unless replaced); called on a worker
    // thread.
    void setDecoder(ImageViewer::Decoder decoder);

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showHeader(int index);
    QWidget* makePage(int index);
    QCoro::Task<> load(int index);
    // Starts decoding the picture shown when its bytes are in and no decoding of it runs.
    void decodeShown();
    QCoro::Task<> decode(int index, QByteArray bytes);
    QCoro::Task<> download();

    QList<PublicGalleryImage> m_images;
    Loader m_loader;
    Downloader m_downloader;
    int m_index = 0;
    ShareElidedLabel* m_title;
    QLabel* m_counter;
    QWidget* m_bar;
    GalleryPager* m_pager;
    ImageViewer::Decoder m_decoder;
    // Fetched pictures not shown yet, and those decoding.
    QHash<int, QByteArray> m_fetched;
    QSet<int> m_decoding;
    // The picture shown, as the workers see it: a decoding that starts once its picture
    // is left behind does nothing.
    std::shared_ptr<std::atomic_int> m_shown;
    LifetimeGuard m_alive;
};

} // namespace korvane
