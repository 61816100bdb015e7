#pragma once

#include "design_system/support/app_icon.h"

#include <QAbstractButton>
#include <functional>
#include <optional>

namespace korvane {

struct ColorScheme;

// One entry of a drive card's preview: an item's icon and name on one line, or the
// "+N" of the items left out. The name is painted as plain text, cut with an ellipsis.
class PreviewChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;
    using ColorOf = std::function<QColor(const ColorScheme&)>;

    // An item chip.
    PreviewChip(AppIconGlyph glyph, ColorOf glyphColor, const QString& name, QWidget* parent = nullptr);
    // A chip of text alone (the "+N" chip).
    explicit PreviewChip(const QString& text, QWidget* parent = nullptr);

    // Kept out of QAbstractButton::text so that an '&' in a name makes no shortcut.
    const QString& label() const { return m_label; }
    std::optional<AppIconGlyph> glyph() const { return m_glyph; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setUp();

    QString m_label;
    std::optional<AppIconGlyph> m_glyph;
    ColorOf m_glyphColor;
    bool m_hovered = false;
};

} // namespace korvane
