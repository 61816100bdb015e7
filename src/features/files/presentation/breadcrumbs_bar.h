#pragma once

#include "features/files/application/breadcrumb.h"

#include <QList>
#include <QScrollArea>

class QHBoxLayout;

namespace korvane {

// The path of the open folder, root first, as one horizontally scrolling row of crumbs
// separated by chevrons. The last crumb is the open folder: semi-bold, not tappable;
// tapping another reports its index.
class BreadcrumbsBar : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxCrumbWidth = 260;

    explicit BreadcrumbsBar(QWidget* parent = nullptr);

    void setCrumbs(const QList<Breadcrumb>& crumbs);
    const QList<Breadcrumb>& crumbs() const { return m_crumbs; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void crumbTapped(int index);

private:
    void rebuild();

    QList<Breadcrumb> m_crumbs;
    QWidget* m_row;
    QHBoxLayout* m_layout;
};

} // namespace korvane
