#pragma once

#include "core/common/lifetime_guard.h"

#include <QImage>
#include <QWidget>
#include <functional>

namespace korvane {

struct ColorScheme;

enum class AppAvatarSize { Xs, Sm, Md, Lg, Xl };

// A round avatar: the person's picture when one loads, else their initials (or a
// person icon) on a colour picked from their name. An interactive avatar shows a
// pointing hand and reports presses with clicked().
class AppAvatar : public QWidget {
    Q_OBJECT
public:
    // Fetches an image address and calls back with the image (null on failure), at once
    // or later. An avatar without a loader of its own uses the installed one; with none
    // installed it keeps its initials.
    using ImageLoader = std::function<void(const QString& address, QObject* context, std::function<void(QImage)> done)>;

    explicit AppAvatar(const QString& name, AppAvatarSize size = AppAvatarSize::Md, QWidget* parent = nullptr);

    static int diameter(AppAvatarSize size);
    static QString initials(const QString& name);
    static QColor backgroundFor(const QString& name, const ColorScheme& scheme);
    static QColor foregroundOn(const QColor& background);
    static int initialsPixelSize(AppAvatarSize size);

    void setName(const QString& name);
    void setAvatarSize(AppAvatarSize size);
    void setImageAddress(const QString& address);
    void setImageLoader(ImageLoader loader);
    // The application's loader of pictures, for every avatar without a loader of its own.
    static void installImageLoader(ImageLoader loader);
    void setInteractive(bool interactive);

    QString name() const { return m_name; }
    AppAvatarSize avatarSize() const { return m_size; }
    bool isInteractive() const { return m_interactive; }
    bool hasImage() const { return !m_image.isNull(); }
    QColor backgroundColor() const;
    QColor foregroundColor() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_name;
    AppAvatarSize m_size;
    QString m_address;
    QImage m_image;
    ImageLoader m_loader;
    bool m_interactive = false;
    // Renewed per address: a slower load of an older address leaves the newer one alone.
    LifetimeGuard m_imageLoad;
};

} // namespace korvane
