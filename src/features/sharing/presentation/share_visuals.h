#pragma once

#include "design_system/controls/text_label.h"
#include "design_system/support/app_icon.h"
#include "features/sharing/domain/public_file_kind.h"

#include <QColor>
#include <QDateTime>
#include <QPushButton>
#include <QWidget>
#include <optional>

namespace korvane {

// A rounded surface: fill, optional 1 px border, optional soft shadow painted around it.
class ShareSurface : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor fill;
        QColor border; // invalid: none
        qreal radius = 0;
        bool shadow = false;
    };
    explicit ShareSurface(Look look, QWidget* parent = nullptr);
    void setLook(Look look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

// The expiry date's tile of the share settings and the link settings: an outlined
// rounded button, tinted under the pointer.
class ShareExpiryTile : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A glyph centred on a tile (rounded square, or a circle when the radius is half the
// side) of a fill colour.
class ShareIconTile : public QWidget {
    Q_OBJECT
public:
    ShareIconTile(AppIconGlyph glyph, int side, int iconSize, QColor iconColor, QColor fill, qreal radius,
        QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIconGlyph m_glyph;
    int m_side;
    int m_iconSize;
    QColor m_iconColor;
    QColor m_fill;
    qreal m_radius;
};

// Plain text on one line (or `lines` lines), cut with an ellipsis when it does not fit.
class ShareElidedLabel : public TextLabel {
    Q_OBJECT
public:
    ShareElidedLabel(const QString& text, TextLevel level, TextTone tone, int lines = 1, QWidget* parent = nullptr);
    QString fullText() const { return m_full; }
    // Shows another text, cut to the label's width as the first was.
    void setFullText(const QString& text);
    // The width the whole text takes on one line.
    int naturalWidth() const;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refit();
    QString m_full;
    int m_lines;
};

// The icon and colour of a shared file, by its family; `other` takes the theme's primary.
QColor publicFileColor(PublicFileFamily family, const QWidget* context);
AppIconGlyph publicFileGlyph(PublicFileFamily family);

// Bold, in the given font.
void makeBold(QWidget* widget);

} // namespace korvane
