/*
 * Shows a full-screen state in place of a link's content: unavailable, conditional on a further
 * step, or still loading. The first two turn an enum value into a glyph, a title and a message,
 * build a column from them with statusContent(), and place it in a centred card with
 * fillWithCard(); they differ in their text table and accent colour. The loading screen uses
 * neither helper and lays out plain shapes instead. All three are built once in their constructors
 * and keep no state to update.
 */
#include "features/sharing/presentation/share_status_screens.h"

#include "design_system/color/color_scheme.h"
#include "design_system/controls/text_label.h"
#include "design_system/theme/app_theme.h"
#include "features/sharing/presentation/share_chrome.h"
#include "features/sharing/presentation/share_visuals.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korvane {

namespace {

QWidget* statusContent(const ShareStatusText& text, const QColor& accent, QWidget* parent)
{
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    // A radius of 36 on a 72-pixel side makes the tile a full circle; the accent colours the glyph
    // and, at 10 % opacity, the disc behind it.
    auto* disc = new ShareIconTile(text.glyph, 72, 36, accent, withAlpha(accent, 0.10), 36, content);
    disc->setObjectName(QStringLiteral("share-status-icon"));
    column->addWidget(disc, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* title = TextLabel::paragraph(text.title, TextLevel::titleLarge, TextTone::standard, content);
    title->setObjectName(QStringLiteral("share-status-title"));
    title->setAlignment(Qt::AlignCenter);
    makeBold(title);
    column->addWidget(title);
    column->addSpacing(6);
    auto* message = TextLabel::paragraph(text.message, TextLevel::bodyMedium, TextTone::muted, content);
    message->setObjectName(QStringLiteral("share-status-message"));
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    return content;
}

// Installs the screen's layout, so it must be called once, on a widget that has none yet. The zero
// margins leave the spacing to the card.
void fillWithCard(QWidget* screen, QWidget* content)
{
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ShareCenteredCard(content, screen));
}

} // namespace

ShareStatusText shareUnavailableText(PublicShareUnavailableReason reason)
{
    // There is no default label, so a compiler that checks enum switches can point out a reason
    // added later without a text. The invalid case breaks out to the final return, which also
    // answers for a value outside the enum.
    switch (reason) {
    case PublicShareUnavailableReason::expired:
        return { AppIconGlyph::Schedule, QStringLiteral("Ce partage a expire"),
            QStringLiteral("Le lien n'est plus actif. Demandez un nouveau lien au proprietaire.") };
    case PublicShareUnavailableReason::accessDenied:
        return { AppIconGlyph::PhoneLock, QStringLiteral("Vous n'avez pas acces a ce contenu"),
            QStringLiteral("Ce partage est restreint. Contactez le proprietaire pour obtenir l'acces.") };
    case PublicShareUnavailableReason::invalid:
        break;
    }
    return { AppIconGlyph::LinkOff, QStringLiteral("Lien introuvable"),
        QStringLiteral("Ce lien de partage est invalide ou n'est plus disponible.") };
}

ShareStatusText shareConditionalText(PublicLinkState state)
{
    switch (state) {
    case PublicLinkState::authenticationRequired:
        return { AppIconGlyph::Lock, QStringLiteral("Connexion requise"),
            QStringLiteral("Ce partage necessite une connexion. Ouvrez-le depuis votre espace Korvane.") };
    case PublicLinkState::pendingApproval:
        return { AppIconGlyph::HourglassTop, QStringLiteral("En attente d'approbation"),
            QStringLiteral("Votre demande d'acces a ete transmise au proprietaire du partage.") };
    case PublicLinkState::emailVerificationRequired:
        return { AppIconGlyph::Mail, QStringLiteral("Verification d'email requise"),
            QStringLiteral("Verifiez votre adresse email pour acceder a ce partage.") };
    case PublicLinkState::otpRequired:
        return { AppIconGlyph::Password, QStringLiteral("Code de verification requis"),
            QStringLiteral("Un code a usage unique est necessaire pour acceder a ce partage.") };
    case PublicLinkState::quotaExceeded:
        return { AppIconGlyph::CloudOff, QStringLiteral("Quota depasse"),
            QStringLiteral("Ce partage a atteint son quota. Reessayez plus tard.") };
    case PublicLinkState::downloadLimitReached:
        return { AppIconGlyph::CloudDone, QStringLiteral("Limite de telechargement atteinte"),
            QStringLiteral("Le nombre maximal de telechargements de ce lien a ete atteint.") };
    // States that ask for nothing specific, and ones added later, fall through to the general text
    // below, so the screen is not left blank.
    default:
        break;
    }
    return { AppIconGlyph::InfoOutline, QStringLiteral("Accès conditionnel"),
        QStringLiteral("Ce partage requiert une étape supplémentaire.") };
}

ShareUnavailableScreen::ShareUnavailableScreen(PublicShareUnavailableReason reason, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("share-unavailable"));
    // The accent comes from the parent's theme and is fixed at construction; a later theme change
    // does not recolour this screen.
    fillWithCard(this, statusContent(shareUnavailableText(reason), AppTheme::of(parent).colors().error, this));
}

ShareConditionalScreen::ShareConditionalScreen(PublicLinkState state, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("share-conditional"));
    fillWithCard(this, statusContent(shareConditionalText(state), AppTheme::of(parent).colors().primary, this));
}

// Builds a title bar and six rows, each a square with a bar beside it, in a column at most 860
// pixels wide. Its height adds up to 24 + 20 + 6 × (40 + 14) = 368 pixels, and stretches above and
// below centre it.
ShareLoadingSkeleton::ShareLoadingSkeleton(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("share-skeleton"));
    const ColorScheme colors = AppTheme::of(parent).colors();
    // A theme may leave the container colour unset; an invalid colour would not give a usable
    // fill, so the surface colour steps in.
    const QColor fill = colors.surfaceContainerHighest.isValid() ? colors.surfaceContainerHighest : colors.surface;
    // A width of 0 means no fixed width, so the layout can stretch the box. The fill is captured
    // by reference, which holds because the lambda is used only within this constructor.
    const auto shape = [&fill](int width, int height, QWidget* owner) {
        auto* box = new ShareSurface(ShareSurface::Look { fill, QColor(), 8, false }, owner);
        box->setFixedHeight(height);
        if (width > 0)
            box->setFixedWidth(width);
        return box;
    };
    auto* column = new QWidget(this);
    column->setMaximumWidth(860);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(shape(220, 24, column), 0, Qt::AlignLeft);
    stack->addSpacing(20);
    for (int i = 0; i < 6; ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(shape(40, 40, column));
        // The bar takes what the square and the gap leave: 860 - 40 - 12 = 808 pixels at full
        // width.
        row->addWidget(shape(0, 16, column), 1, Qt::AlignVCenter);
        stack->addLayout(row);
        stack->addSpacing(14);
    }
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 40, 24, 40);
    auto* vertical = new QVBoxLayout;
    vertical->addStretch(1);
    vertical->addWidget(column);
    vertical->addStretch(1);
    outer->addStretch(1);
    // The weight of 100 against 1 gives a narrow screen's width almost wholly to the column. Past
    // its 860-pixel limit the side stretches share the rest: at 1200 pixels, 1152 remain inside
    // the margins and about 146 go to each side.
    outer->addLayout(vertical, 100);
    outer->addStretch(1);
}

} // namespace korvane

#include "moc_share_status_screens.cpp"
