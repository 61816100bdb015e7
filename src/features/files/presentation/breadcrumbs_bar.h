#pragma once

#include "design_system/controls/text_label.h"
#include "features/files/application/breadcrumb.h"
#include "shared_models/drive_item.h"

#include <QList>
#include <QScrollArea>
#include <functional>
#include <optional>

class QHBoxLayout;
class QMimeData;

namespace korvane {

// The path of the open folder, root first, as one horizontally scrolling row of crumbs
// separated by chevrons. The last crumb is the open folder: semi-bold, not tappable;
// tapping another reports its index. Every crumb but the last takes a dragged item of
// the browser, unless the item is that folder or already lies in it.
class BreadcrumbsBar : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxCrumbWidth = 260;

    explicit BreadcrumbsBar(QWidget* parent = nullptr);

    void setCrumbs(const QList<Breadcrumb>& crumbs);
    // The item a drag carries, by its id; without it no crumb takes a drop.
    void setItemLookup(std::function<std::optional<DriveItem>(const QString& id)> lookup);
    // Whether the crumb at the index would take the dragged item.
    bool acceptsDrop(int index, const DriveItem& item) const;
    const QList<Breadcrumb>& crumbs() const { return m_crumbs; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void crumbTapped(int index);
    void itemDropped(const korvane::DriveItem& item, int index);

private:
    void rebuild();

    std::optional<DriveItem> draggedItem(const QMimeData* data) const;

    QList<Breadcrumb> m_crumbs;
    std::function<std::optional<DriveItem>(const QString& id)> m_lookup;
    QWidget* m_row;
    QHBoxLayout* m_layout;
};

// The open folder's name above its crumbs, as it reads (displayName): one line, cut with
// "…" at the width it gets, whole in the tooltip.
class FolderTitleLabel : public TextLabel {
public:
    using TextLabel::TextLabel;

    void setName(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();

    QString m_name;
};

} // namespace korvane
