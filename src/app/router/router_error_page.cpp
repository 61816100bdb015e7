/*
 * Builds a centred column of icon, title, message and home button. Texts and layout are set once
 * in the constructor, while everything that depends on the theme is set in restyle(), which runs
 * at the end of construction and again when the style or palette changes.
 */
#include "app/router/router_error_page.h"

#include "app/router/app_routes.h"
#include "design_system/controls/app_button.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "router/router.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

namespace {
// Used for both the label's fixed size and the pixmap, which must agree for the icon to fill its
// label.
constexpr int kErrorIconSize = 80;
} // namespace

RouterErrorPage::RouterErrorPage(QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(QStringLiteral("Page introuvable"), this))
    , m_message(new QLabel(QStringLiteral("La page demandée n'existe pas ou n'est plus disponible."), this))
    , m_home(new AppButton(QStringLiteral("Retour à l'accueil"), AppButtonVariant::Primary, this))
{
    m_title->setObjectName(QStringLiteral("errorPageTitle"));
    m_message->setObjectName(QStringLiteral("errorPageMessage"));
    m_home->setObjectName(QStringLiteral("homeButton"));
    connect(m_home, &AppButton::clicked, this, &RouterErrorPage::goHome);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    // This stretch and the equal one at the end share the spare height, which keeps the column
    // vertically centred.
    column->addStretch(1);
    m_icon->setFixedSize(kErrorIconSize, kErrorIconSize);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addSpacing(8);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    column->addSpacing(24);
    m_home->setLeadingIcon(AppIconGlyph::Home);
    column->addWidget(m_home, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Comes last because it writes to the labels created and configured above.
    restyle();
}

void RouterErrorPage::goHome()
{
    // Outside a router the button does nothing.
    if (Router* router = Router::of(this))
        router->go(AppRoutes::files);
}

void RouterErrorPage::restyle()
{
    const AppTheme theme = AppTheme::of(this);
    const ColorScheme& c = theme.colors();
    // The pixmap has the colour and pixel ratio baked in, so it has to be drawn again for a new
    // theme.
    m_icon->setPixmap(AppIcon::pixmap(AppIconGlyph::ErrorOutline, kErrorIconSize, c.error, devicePixelRatioF()));
    theme.text().headlineSmall.withColor(c.onSurface).applyTo(m_title);
    theme.text().bodyMedium.withColor(c.onSurfaceVariant).applyTo(m_message);
}

void RouterErrorPage::changeEvent(QEvent* event)
{
    // A new theme arrives as a style or palette change; ours from restyle() is ignored.
    if ((event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) && !m_restyling) {
        // Styling the labels can bring a style or palette change back here; without the flag
        // restyle() could call itself again.
        m_restyling = true;
        restyle();
        m_restyling = false;
    }
    // The base class receives each event, including those ignored above.
    QWidget::changeEvent(event);
}

} // namespace korvane

#include "moc_router_error_page.cpp"
