/*
 * Shows one scrollable page: an icon, a title, an explanation, a row for each problem and a
 * copyable rebuild command. The constructor sets the palette, then buildPage() assembles the page
 * from the small helpers above it and the scroll area takes it over. The helpers create their
 * widgets without a parent; each gets its owner when it is added to a layout that belongs to a
 * widget.
 */
#include "app/view/misconfigured_app.h"

#include "app/view/app_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

namespace {

// A light scheme derived from a red seed colour.
namespace scheme {
const QColor primary(0x90, 0x4A, 0x42);
const QColor surface(0xFF, 0xF8, 0xF7);
const QColor onSurface(0x23, 0x19, 0x18);
const QColor onSurfaceVariant(0x53, 0x43, 0x41);
const QColor outlineVariant(0xD8, 0xC2, 0xBF);
const QColor surfaceContainerHighest(0xF1, 0xDE, 0xDC);
const QColor error(0xBA, 0x1A, 0x1A);
const QColor selection(0xFF, 0xDA, 0xD5);
} // namespace scheme

// Upper limit of the text column in logical pixels, so that a wide window adds side margins rather
// than longer lines.
constexpr int maxPageWidth = 560;

// Production endpoints offered in the rebuild command.
const QString productionApiBaseUrl = QStringLiteral("https://api.korvane.example");
const QString productionPublicShareUrl = QStringLiteral("https://partage.korvane.example");

// Sets the colour roles the page relies on, so its text and grounds do not follow a dark desktop
// theme. Roles left out still come from the surrounding palette.
QPalette lightPalette()
{
    QPalette pal;
    pal.setColor(QPalette::Window, scheme::surface);
    pal.setColor(QPalette::Base, scheme::surface);
    pal.setColor(QPalette::WindowText, scheme::onSurface);
    pal.setColor(QPalette::Text, scheme::onSurface);
    pal.setColor(QPalette::Highlight, scheme::selection);
    pal.setColor(QPalette::HighlightedText, scheme::onSurface);
    pal.setColor(QPalette::Button, scheme::surfaceContainerHighest);
    pal.setColor(QPalette::ButtonText, scheme::onSurface);
    return pal;
}

QLabel* textLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color)
{
    auto* label = new QLabel(text);
    // With plain text, a problem that contains angle brackets is shown as written instead of being
    // read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

QLabel* iconLabel(const QPixmap& pixmap)
{
    auto* label = new QLabel;
    label->setPixmap(pixmap);
    // The pixmap's size is divided by its pixel ratio: a 64-unit icon at ratio 2 holds 128 by 128
    // pixels but gives a label of 64 by 64.
    label->setFixedSize(pixmap.deviceIndependentSize().toSize());
    return label;
}

QWidget* problemRow(const QString& problem, qreal devicePixelRatio)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    // Top alignment keeps the icon beside the first line when a long problem wraps, and the text's
    // stretch of 1 gives it the remaining width.
    layout->addWidget(iconLabel(errorIconPixmap(18, scheme::error, devicePixelRatio)), 0, Qt::AlignTop);
    layout->addWidget(textLabel(problem, 14, QFont::Normal, scheme::onSurface), 1);
    return row;
}

QWidget* divider()
{
    auto* line = new QFrame;
    // The frame draws nothing itself; the line seen is the one-pixel-high background fill.
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, scheme::outlineVariant);
    line->setPalette(pal);
    return line;
}

QLabel* copyableBlock(const QString& text)
{
    auto* block = new QLabel(text);
    block->setObjectName(QStringLiteral("rebuildInstructions"));
    block->setTextFormat(Qt::PlainText);
    // A label's text cannot be selected by default, so these flags are what makes the command
    // copyable, by mouse or keyboard.
    block->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    block->setCursor(Qt::IBeamCursor);
    QFont mono(QStringLiteral("monospace"));
    // If no family has this name, the hint steers Qt's font matching to another fixed-width font,
    // which keeps the equals signs of the compiled values aligned.
    mono.setStyleHint(QFont::Monospace);
    mono.setFixedPitch(true);
    mono.setPixelSize(12);
    block->setFont(mono);
    block->setContentsMargins(12, 12, 12, 12);
    block->setAutoFillBackground(true);
    QPalette pal = block->palette();
    pal.setColor(QPalette::Window, scheme::surfaceContainerHighest);
    pal.setColor(QPalette::WindowText, scheme::onSurface);
    block->setPalette(pal);
    return block;
}

} // namespace

MisconfiguredApp::MisconfiguredApp(QStringList problems, AppConfigValues values, QWidget* parent)
    : QWidget(parent)
    , m_problems(std::move(problems))
    , m_values(std::move(values))
{
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setPalette(lightPalette());
    setAutoFillBackground(true);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the page follow the viewport's width. Without it the page would keep its own preferred
    // size, and the wrapping and centring in buildPage() would not adapt to the window.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page arrives with its layout already in place, and the scroll area becomes its owner.
    scroll->setWidget(buildPage());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

QWidget* MisconfiguredApp::buildPage()
{
    // Read once while the page is built; all icons on it are painted for this ratio.
    const qreal dpr = devicePixelRatioF();

    auto* column = new QWidget;
    column->setMaximumWidth(maxPageWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* content = new QVBoxLayout(column);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);

    content->addWidget(iconLabel(buildIconPixmap(64, scheme::primary, dpr)));
    content->addSpacing(16);
    content->addWidget(textLabel(QStringLiteral("Build non deployable"), 24, QFont::Normal, scheme::onSurface));
    content->addSpacing(12);
    content->addWidget(textLabel(QStringLiteral("Cette version de Korvane a ete compilee avec une configuration de "
                                                "developpement. Elle ne peut pas etre distribuee en l\u2019etat."),
        14, QFont::Normal, scheme::onSurfaceVariant));
    content->addSpacing(20);
    // The const view keeps the loop from detaching the implicitly shared list. An empty list adds
    // no rows.
    for (const QString& problem : std::as_const(m_problems))
        content->addWidget(problemRow(problem, dpr));
    content->addSpacing(20);
    content->addWidget(divider());
    content->addSpacing(20);
    content->addWidget(textLabel(QStringLiteral("Rebuild attendu"), 16, QFont::Medium, scheme::onSurface));
    content->addSpacing(8);
    content->addWidget(copyableBlock(rebuildInstructions(m_values)));

    // The stretches of 1, 100 and 1 give the column nearly all the width until it reaches its
    // maximum; the sides share the rest. In a row 1000 wide the column stops at 560 and each side
    // gets 220.
    auto* centring = new QHBoxLayout;
    centring->addStretch(1);
    centring->addWidget(column, 100);
    centring->addStretch(1);

    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(24, 24, 24, 24);
    // With its twin below, centres the column in a tall window; both shrink to nothing once the
    // content needs scrolling.
    pageLayout->addStretch(1);
    pageLayout->addLayout(centring);
    pageLayout->addStretch(1);
    return page;
}

// Only the last two lines depend on `compiled`; the command itself uses the production endpoints.
// The trailing backslashes join its lines into one shell command, and the texts in angle brackets
// are for the reader to fill in. The empty entry becomes the blank line before the compiled
// values.
QString MisconfiguredApp::rebuildInstructions(const AppConfigValues& compiled)
{
    const QStringList lines {
        QStringLiteral("cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \\"),
        QStringLiteral("  -DAPI_BASE_URL=%1 \\").arg(productionApiBaseUrl),
        QStringLiteral("  -DPUBLIC_SHARE_URL=%1 \\").arg(productionPublicShareUrl),
        QStringLiteral("  -DDOCS_EDITOR_HOSTS=\"<hote du Document Server>\" \\"),
        QStringLiteral("  && cmake --build build/release --target <cible>"),
        QString(),
        QStringLiteral("Valeurs actuellement compilees :"),
        QStringLiteral("  API_BASE_URL     = ") + compiled.apiBaseUrl,
        QStringLiteral("  PUBLIC_SHARE_URL = ") + compiled.publicShareUrl,
    };
    return lines.join(QLatin1Char('\n'));
}

} // namespace korvane

#include "moc_misconfigured_app.cpp"
