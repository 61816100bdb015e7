#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace korvane {

// One picture of a shared folder: its name and its path inside the folder.
struct PublicGalleryImage {
    QString name;
    QString path;
};

// The start index kept inside 0 .. count - 1.
int clampGalleryIndex(int index, qsizetype count);

// The pictures of a shared folder, one at a time over the whole page: the arrows step
// to the neighbours and stop at the ends, Escape or the back button leave. Each picture
// is fetched once, when it is first shown.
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
    void show(int index);

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> load(int index);
    QCoro::Task<> download();

    QList<PublicGalleryImage> m_images;
    Loader m_loader;
    Downloader m_downloader;
    int m_index = 0;
    QLabel* m_title;
    QLabel* m_counter;
    QStackedWidget* m_pages;
    QHash<int, QWidget*> m_built;
};

} // namespace korvane
