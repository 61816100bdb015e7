#include "features/auth/presentation/brand_assets.h"

#include <QCoreApplication>
#include <QDir>

namespace korvane::brand {

namespace {

QPixmap load(const QString& relativePath)
{
    QPixmap pixmap(QStringLiteral(":/") + relativePath);
    if (pixmap.isNull())
        pixmap.load(QDir(QCoreApplication::applicationDirPath()).filePath(relativePath));
    return pixmap;
}

} // namespace

QPixmap logo()
{
    static const QPixmap pixmap = load(QStringLiteral("assets/logo/korvane.png"));
    return pixmap;
}

QPixmap background()
{
    static const QPixmap pixmap = load(QStringLiteral("assets/bg.jpg"));
    return pixmap;
}

} // namespace korvane::brand
