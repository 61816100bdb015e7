/*
 * Builds a fixed panel in its constructor: an error icon above a wrapped message, centred on a
 * grey ground.
 */
#include "app/view/friendly_error_widget.h"

#include "app/view/app_icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

namespace {
const QColor background(0xEE, 0xEE, 0xEE);
const QColor iconGrey(0x9E, 0x9E, 0x9E);
const QColor textDarkGrey(0x61, 0x61, 0x61);
constexpr int iconSize = 28;
} // namespace

FriendlyErrorWidget::FriendlyErrorWidget(QWidget* parent)
    : QWidget(parent)
{
    // Set explicitly, as the direction would otherwise be inherited from the parent.
    setLayoutDirection(Qt::LeftToRight);
    // Without auto-fill the Window colour set below would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    setPalette(pal);

    auto* icon = new QLabel(this);
    // The icon is painted once, for the pixel ratio in force during construction.
    icon->setPixmap(errorIconPixmap(iconSize, iconGrey, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);

    auto* label = new QLabel(text(), this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, textDarkGrey);
    label->setPalette(labelPalette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    // This stretch and the equal one at the end share the spare height, which keeps the icon and
    // message in the middle.
    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(label);
    layout->addStretch(1);
}

} // namespace korvane

#include "moc_friendly_error_widget.cpp"
