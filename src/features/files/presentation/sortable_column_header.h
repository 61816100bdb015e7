#pragma once

#include "features/files/application/files_sort_state.h"

#include <QAbstractButton>

namespace korvane {

// One clickable title of the file table's header: in the primary colour and bold with
// an up or down arrow when its column orders the list, muted with a neutral sort icon
// otherwise. Reports presses with clicked().
class SortableColumnHeader : public QAbstractButton {
    Q_OBJECT
public:
    SortableColumnHeader(const QString& label, SortField field, QWidget* parent = nullptr);

    SortField field() const { return m_field; }
    void setSortState(const FilesSortState& state);
    bool isActive() const { return m_state.field == m_field; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SortField m_field;
    FilesSortState m_state;
    bool m_hovered = false;
};

} // namespace korvane
