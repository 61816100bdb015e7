#pragma once

#include "design_system/support/app_icon.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace korvane {

// A row of joined segments of which exactly one is chosen, without check marks: the
// chosen one is filled. Each segment is named "segment:<text>".
class SegmentedChoice : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedChoice(QWidget* parent = nullptr);

    void addSegment(const QString& text, AppIconGlyph glyph = AppIconGlyph::None);
    void setCurrent(int index);
    int current() const;
    QAbstractButton* segment(int index) const;

Q_SIGNALS:
    void currentChanged(int index);

private:
    QButtonGroup* m_group;
    QList<QAbstractButton*> m_segments;
};

} // namespace korvane
