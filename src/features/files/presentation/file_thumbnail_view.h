#pragma once

#include "features/files/data/preview_types.h"
#include "shared_models/drive_item.h"

#include <QWidget>
#include <memory>

namespace korvane {

class ThumbnailImages;
class ThumbnailLoader;
class ThumbnailRequest;

// One thumbnail as a widget, for the places that show a single one (the details
// panel's preview tab). It asks the loader when it is created and lets go when it is
// destroyed; without a loader it shows the type icon.
class FileThumbnailView : public QWidget {
    Q_OBJECT
public:
    FileThumbnailView(
        const DriveItem& item, int side, PreviewSize size, ThumbnailLoader* loader, QWidget* parent = nullptr);
    ~FileThumbnailView() override;

    QSize sizeHint() const override { return QSize(m_side, m_side); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DriveItem m_item;
    int m_side;
    ThumbnailImages* m_images;
    std::unique_ptr<ThumbnailRequest> m_request;
};

} // namespace korvane
