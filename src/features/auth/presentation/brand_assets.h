#pragma once

#include <QPixmap>
#include <QString>

namespace korvane::brand {

inline const QString productName = QStringLiteral("Korvane");
inline const QString tagline = QStringLiteral("Vos fichiers, partout, en sécurité.");

// "assets/logo/korvane.png" and "assets/bg.jpg", from the resources or beside the
// executable; a null pixmap when neither has them (callers paint a fallback). The
// background is read at half its size.
QPixmap logo();
QPixmap background();

} // namespace korvane::brand
