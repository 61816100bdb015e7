#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace korvane {

class GalleryPager;

// One picture of a shared folder: its name and its path inside the folder.
struct PublicGalleryImage {
    QString name;
    QString path;
};

// The start index kept inside 0 .. count - 1.
int clampGalleryIndex(int index, qsizetype count);

// The pictures of a shared folder, one at a time over the whole page: a drag, a
// touchpad swipe or the arrows slide to the neighbours and stop at the ends, Escape or
// the back button leave. Each picture is fetched once, when it first comes into view.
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

Q_SIGNALS:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showHeader(int index);
    QWidget* makePage(int index);
    QCoro::Task<> load(int index);
    QCoro::Task<> download();

    QList<PublicGalleryImage> m_images;
    Loader m_loader;
    Downloader m_downloader;
    int m_index = 0;
    QLabel* m_title;
    QLabel* m_counter;
    QWidget* m_bar;
    GalleryPager* m_pager;
};

} // namespace korvane
