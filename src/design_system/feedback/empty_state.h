#pragma once

#include "design_system/support/app_icon.h"

#include <QWidget>

class QLabel;

namespace korvane {

// What an empty list or area shows: a large icon, a title, an optional explanation and
// an optional action (usually an AppButton), centred in the area.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(AppIconGlyph icon, const QString& title, const QString& subtitle = {}, QWidget* action = nullptr,
        QWidget* parent = nullptr);

    AppIconGlyph glyph() const { return m_glyph; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    AppIconGlyph m_glyph;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
    QWidget* m_action;
};

} // namespace korvane
