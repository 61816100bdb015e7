#pragma once

#include "design_system/controls/app_card.h"
#include "design_system/support/app_icon.h"

class QHBoxLayout;
class QVBoxLayout;

namespace korvane {

// The frame of one section of the security page: an outlined card whose header holds the
// section's icon on a rounded square, its title above its subtitle and an optional
// trailing element, a thin divider, then the section's body.
class SecuritySectionCard : public AppCard {
    Q_OBJECT
public:
    SecuritySectionCard(AppIconGlyph icon, const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    // Replaces the trailing element (the old one is deleted); null removes it.
    void setTrailing(QWidget* trailing);
    QWidget* trailing() const { return m_trailing; }
    // Replaces the body (the old one is deleted).
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }

private:
    QHBoxLayout* m_header;
    QVBoxLayout* m_column;
    QWidget* m_trailing = nullptr;
    QWidget* m_body = nullptr;
};

} // namespace korvane
