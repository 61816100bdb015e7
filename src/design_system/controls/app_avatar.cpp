/*
 * Draws a round avatar from a name, a size and an optional picture. The fallback colours and
 * initials are worked out from the name and the current theme at each paint, so the setters only
 * store state and ask for a repaint. A picture arrives through a loader callback, possibly after
 * the address has changed again, so each address renews a guard that the callback checks before it
 * stores the image.
 */
#include "design_system/controls/app_avatar.h"

#include "core/utils/first_grapheme.h"
#include "design_system/color/color_math.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace korvane {

namespace {
const QList<QRgb> kPalette { 0xFF0C60F7, 0xFF26A69A, 0xFF0288D1, 0xFF2E7D32, 0xFFEF6C00, 0xFF6A1B9A, 0xFFAD1457,
    0xFF4527A0 };

// The loader of the application's pictures; none until the application installs one.
AppAvatar::ImageLoader& installedLoader()
{
    // Built on first use, so a loader can be installed without depending on the order in which
    // globals are initialised.
    static AppAvatar::ImageLoader loader;
    return loader;
}
} // namespace

AppAvatar::AppAvatar(const QString& name, AppAvatarSize size, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    setAccessibleName(name);
}

int AppAvatar::diameter(AppAvatarSize size)
{
    switch (size) {
    case AppAvatarSize::Xs:
        return 24;
    case AppAvatarSize::Sm:
        return 32;
    case AppAvatarSize::Md:
        break;
    case AppAvatarSize::Lg:
        return 56;
    case AppAvatarSize::Xl:
        return 80;
    }
    return 40;
}

QString AppAvatar::initials(const QString& name)
{
    const QStringList words = name.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    // A single word gives one initial, several give the first and the last: "alpha beta gamma"
    // becomes "AG".
    QString result = firstGrapheme(words.first()).toUpper();
    if (words.size() > 1)
        result += firstGrapheme(words.last()).toUpper();
    return result;
}

QColor AppAvatar::backgroundFor(const QString& name, const ColorScheme& scheme)
{
    if (name.trimmed().isEmpty())
        return scheme.surfaceContainerHighest;
    // Sum of the UTF-16 code units of the lower-cased, untrimmed name.
    quint64 sum = 0;
    for (const QChar unit : name.toLower())
        sum += unit.unicode();
    // The same name gets the same colour on each run. "ab" sums to 97 + 98 = 195, and 195 % 8 = 3
    // picks the fourth entry. The divisor must not exceed the palette's length, and reordering the
    // palette recolours existing names.
    return QColor::fromRgba(kPalette.at(static_cast<qsizetype>(sum % 8)));
}

QColor AppAvatar::foregroundOn(const QColor& background)
{
    // Light backgrounds get black at 87 % opacity, the others plain white.
    if (color::relativeLuminance(background.rgb()) > 0.5)
        return QColor(0, 0, 0, qRound(0.87 * 255));
    return QColor(Qt::white);
}

int AppAvatar::initialsPixelSize(AppAvatarSize size)
{
    // The floor matters for the smallest size: 0.4 * 24 truncates to 9 and is raised to 11, while
    // Xl gives 32.
    return std::max(11, static_cast<int>(0.4 * diameter(size)));
}

void AppAvatar::setName(const QString& name)
{
    m_name = name;
    setAccessibleName(name);
    update();
}

void AppAvatar::setAvatarSize(AppAvatarSize size)
{
    // The size is stored first because sizeHint() reads it.
    m_size = size;
    setFixedSize(sizeHint());
    update();
}

void AppAvatar::setImageLoader(ImageLoader loader)
{
    // Takes effect from the next setImageAddress(); a picture already shown or under way is not
    // fetched again.
    m_loader = std::move(loader);
}

void AppAvatar::installImageLoader(ImageLoader loader)
{
    installedLoader() = std::move(loader);
}

void AppAvatar::setImageAddress(const QString& address)
{
    m_address = address;
    // The old picture goes at once, so the initials show while the new one loads, and stay if the
    // address is empty.
    m_image = QImage();
    // Renewed before the loader runs, since the loader may call back immediately and must find its
    // own watch current.
    const LifetimeGuard::Watch current = m_imageLoad.renew();
    update();
    // The address comes from the service: it only ever goes to a loader that checks it,
    // never to a file reader.
    const ImageLoader& loader = m_loader ? m_loader : installedLoader();
    if (address.isEmpty() || !loader)
        return;
    // A failed or superseded load leaves the initials in place.
    loader(address, this, [this, current](QImage image) {
        if (!current || image.isNull())
            return;
        m_image = std::move(image);
        update();
    });
}

void AppAvatar::setInteractive(bool interactive)
{
    m_interactive = interactive;
    setCursor(m_interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QColor AppAvatar::backgroundColor() const
{
    return backgroundFor(m_name, AppTheme::of(this).colors());
}

QColor AppAvatar::foregroundColor() const
{
    return foregroundOn(backgroundColor());
}

QSize AppAvatar::sizeHint() const
{
    const int d = diameter(m_size);
    return { d, d };
}

void AppAvatar::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the widget before release does not count as a click.
    if (m_interactive && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void AppAvatar::paintEvent(QPaintEvent*)
{
    const int d = diameter(m_size);
    const QRectF circle(0, 0, d, d);
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(circle);
    p.setClipPath(clip);
    // Painted under the picture too, so transparent parts of an image show the name's colour.
    p.fillRect(circle, backgroundColor());

    if (!m_image.isNull()) {
        // Cover the circle: scale to fill, crop the overflow.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(circle.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
        p.drawImage(target, m_image);
        return;
    }
    const QColor fg = foregroundColor();
    const QString letters = initials(m_name);
    if (letters.isEmpty()) {
        const qreal icon = 0.6 * d;
        AppIcon::paint(p, AppIconGlyph::Person, QRectF((d - icon) / 2, (d - icon) / 2, icon, icon), fg);
        return;
    }
    QFont font = AppTheme::of(this).text().labelLarge.font;
    font.setPixelSize(initialsPixelSize(m_size));
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    p.setFont(font);
    p.setPen(fg);
    p.drawText(circle, Qt::AlignCenter, letters);
}

} // namespace korvane

#include "moc_app_avatar.cpp"
