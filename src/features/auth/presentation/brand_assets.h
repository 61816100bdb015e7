#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QString>

namespace korvane::brand {

inline const QString productName = QStringLiteral("Korvane");
inline const QString tagline = QStringLiteral("Vos fichiers, partout, en sécurité.");

// "assets/logo/korvane.png" and "assets/bg.jpg". Both ship as their pixels, ready to
// paint (assets/pixels/, made by scripts/brand-pixels/make); without those, the picture
// files from the resources or beside the executable are read. A null pixmap or image
// when none is there (callers paint a fallback). The background is at half its size.
QPixmap logo();
QPixmap background();
// The background as the image it is painted from: nothing copied, nothing converted.
QImage backgroundImage();
// The sign-in page's brand pane as painted at the size the window opens with (the
// picture covering it under the shade), stored as those pixels; null without them.
QImage paintedBackdrop();

// The brand pane's column (mark, name, tagline, the three lines) as its widgets paint it
// over paintedBackdrop(), with where it lies in the pane and the fonts it was painted
// with: the requested family of the page's texts and the family the application's font
// came out as. Made by the sign-in page's test from the page itself
// (scripts/brand-pixels/make); null pixels without the stored file.
struct PaintedColumn {
    QImage pixels;
    QPoint at;
    QString family;
    QString shownFamily;
};
const PaintedColumn& paintedColumn();

} // namespace korvane::brand
