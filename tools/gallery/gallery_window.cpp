/*
 * Builds a demonstration window that puts the design system's controls and feedback widgets on two
 * scrollable pages under one header. The constructor assembles the pages, then the header with its
 * tabs, and then selects the first page; showPage later keeps the stacked pages and the tab
 * buttons in step through m_pages and m_tabs. The build functions return widgets without a parent,
 * and the caller's layout or container takes them over. Header clicks switch pages, ask the theme
 * cubit for the other mode or raise sample toasts. The content is fixed French sample text, and no
 * real file, account or server is involved.
 */
#include "gallery_window.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_avatar.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/error_state_view.h"
#include "design_system/feedback/skeleton.h"
#include "design_system/feedback/skeleton_file_grid.h"
#include "design_system/feedback/skeleton_file_list.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_text_levels.h"
#include "design_system/theme/drive_typography.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/theme/theme_cubit.h"
#include "design_system/toast/app_snackbar.h"
#include "design_system/toast/korva_toast.h"

#include <QApplication>
#include <QCoroTask>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace korvane {

namespace {
// Returns a label with no parent; it gains one when the caller's layout is installed on a widget.
// section() and buildCards() both use it, so their headings match.
QLabel* sectionHeader(const QString& text, QWidget* context)
{
    Q_UNUSED(context)
    auto* label = new QLabel(text);
    // The style is handed over as a function of the theme, not as a finished value, so the binding
    // decides which theme it is evaluated against. The colour override applies to headings on the
    // page; the sample in buildTypography shows the same style without it.
    TextStyleBinding::bind(label, [](const AppTheme& theme) {
        return DriveTypography::sectionHeader(theme).withColor(theme.colors().onSurfaceVariant);
    });
    return label;
}

// Small secondary text, used for the second line of the sample cards. Like sectionHeader, it
// returns a parentless label that the receiving layout adopts.
QLabel* caption(const QString& text, QWidget* context)
{
    Q_UNUSED(context)
    auto* label = new QLabel(text);
    TextStyleBinding::bind(label, [](const AppTheme& theme) { return DriveTypography::cardMeta(theme); });
    return label;
}

// A titled block of the page, on a soft card.
QWidget* section(const QString& title, QWidget* body, QWidget* context)
{
    // The heading sits in the outer box, above the card and not inside it, so the card's padding
    // of 16 surrounds the body alone. The returned box is what callers place in their own layouts.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sectionHeader(title, context));
    auto* card = new AppCard(AppCardVariant::Soft);
    card->setPadding(16);
    card->setChild(body);
    column->addWidget(card);
    return box;
}

} // namespace

// The theme cubit is kept as a plain pointer that this class does not delete. It must not be null,
// because buildHeader reads its state during construction, and it must still exist whenever the
// theme button is clicked.
GalleryWindow::GalleryWindow(ThemeCubit* themes, QWidget* parent)
    : QWidget(parent)
    , m_themes(themes)
{
    setWindowTitle(QStringLiteral("Korvane — galerie du design system"));
    m_pages = new QStackedWidget;
    // The order of this list fixes the page indexes: controls are 0 and feedback is 1. The tab
    // names in buildHeader follow the same order, so a page added or moved here needs the same
    // change there, and in the tab count used by showPage.
    for (QWidget* page : { buildControlsPage(), buildFeedbackPage() }) {
        auto* scroll = new QScrollArea;
        scroll->setWidget(page);
        // Lets the page grow with the viewport; otherwise the scroll area would keep it at its own
        // size and the stretches inside the page would have no spare room to absorb.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        m_pages->addWidget(scroll);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildHeader());
    // The stretch factor of 1 gives spare height to the pages, so the header stays at its natural
    // height.
    outer->addWidget(m_pages, 1);
    // Must come after buildHeader, which fills m_tabs, and after m_pages has its pages, since
    // showPage uses both.
    showPage(0);
}

// Selects a page and restyles both tabs to match. With page 1, tab 0 becomes Text and tab 1
// becomes Secondary. It is the single place that marks the active tab, so code that changes the
// page should go through it and not touch m_pages directly.
void GalleryWindow::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    // The bound of 2 has to equal the number of tabs created in buildHeader, because each pointer
    // is dereferenced without a check.
    for (int i = 0; i < 2; ++i)
        m_tabs[i]->setVariant(i == page ? AppButtonVariant::Secondary : AppButtonVariant::Text);
}

// Lays the control samples out as three independent vertical stacks, not as shared grid rows, so a
// tall section in one column does not push down its neighbours.
QWidget* GalleryWindow::buildControlsPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(24, 8, 24, 24);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(20);

    auto* left = new QVBoxLayout;
    left->setSpacing(20);
    left->addWidget(section(QStringLiteral("BOUTONS"), buildButtons(), this));
    left->addWidget(section(QStringLiteral("CHAMPS DE SAISIE"), buildFields(), this));
    // The trailing stretch takes leftover height, which keeps the sections packed at the top
    // instead of spreading apart. The other two columns end the same way.
    left->addStretch(1);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(20);
    // Added without section() because buildCards supplies its own heading; wrapping it would place
    // the sample cards inside another card.
    middle->addWidget(buildCards());
    middle->addWidget(section(QStringLiteral("LISTES"), buildListAndAvatars(), this));
    middle->addStretch(1);

    auto* right = new QVBoxLayout;
    right->setSpacing(20);
    right->addWidget(section(QStringLiteral("AVATARS"), buildAvatars(), this));
    right->addWidget(section(QStringLiteral("TYPOGRAPHIE"), buildTypography(), this));
    right->addWidget(section(QStringLiteral("COULEURS"), buildSwatches(), this));
    right->addStretch(1);

    // Three equal columns that fit a 1440-pixel screen.
    QWidget* columns[3] = { new QWidget, new QWidget, new QWidget };
    QVBoxLayout* layouts[3] = { left, middle, right };
    // The layouts were created without a widget, so setLayout is the step that gives their
    // contents a parent. On the widths, 3 × 436 is 1308, the two gaps of 24 add 48 and the side
    // margins add 48, giving 1404 and leaving 36 of the 1440 pixels.
    for (int column = 0; column < 3; ++column) {
        layouts[column]->setContentsMargins(0, 0, 0, 0);
        columns[column]->setLayout(layouts[column]);
        columns[column]->setFixedWidth(436);
        grid->addWidget(columns[column], 0, column, Qt::AlignTop);
    }
    // Column 3 holds no widget. Giving it the stretch makes it absorb extra width on wider
    // windows, so the three fixed columns stay together on the left.
    grid->setColumnStretch(3, 1);
    return page;
}

// Arranges the states across the full width in row 0, with the two loading placeholders side by
// side below them in row 1.
QWidget* GalleryWindow::buildFeedbackPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(24, 8, 24, 24);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(20);
    grid->addWidget(section(QStringLiteral("ÉTATS"), buildFeedback(), this), 0, 0, 1, 2);
    auto* list = new SkeletonFileList(6);
    grid->addWidget(section(QStringLiteral("CHARGEMENT — LISTE"), list, this), 1, 0, Qt::AlignTop);
    auto* cards = new QWidget;
    auto* cardsColumn = new QVBoxLayout(cards);
    cardsColumn->setContentsMargins(0, 0, 0, 0);
    cardsColumn->addWidget(buildSkeletons());
    cardsColumn->addWidget(new SkeletonFileGrid(3));
    grid->addWidget(section(QStringLiteral("CHARGEMENT — GRILLE"), cards, this), 1, 1, Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Row 2 is empty and exists to soak up spare height, so the two rows above keep their natural
    // size on a tall window.
    grid->setRowStretch(2, 1);
    return page;
}

// Shows one avatar for each listed size, plus a last entry whose name is just two spaces, to
// exercise a blank name. That entry reuses the Lg size, so it can be compared with the named Lg
// avatar.
QWidget* GalleryWindow::buildAvatars()
{
    auto* body = new QWidget;
    auto* avatars = new QHBoxLayout(body);
    avatars->setContentsMargins(0, 0, 0, 0);
    avatars->setSpacing(12);
    const struct {
        const char* name;
        AppAvatarSize size;
    } people[] = { { "Léa Martin", AppAvatarSize::Xs }, { "Hugo Bernard", AppAvatarSize::Sm },
        { "Chloé Dubois", AppAvatarSize::Md }, { "Jean Pierre Moreau", AppAvatarSize::Lg },
        { "Inès", AppAvatarSize::Xl }, { "  ", AppAvatarSize::Lg } };
    for (const auto& person : people) {
        // The names are narrow string literals with accents, so they are decoded explicitly as
        // UTF-8; the same applies to the other sample tables on this page.
        auto* avatar = new AppAvatar(QString::fromUtf8(person.name), person.size);
        avatar->setToolTip(QString::fromUtf8(person.name));
        // Bottom alignment makes avatars of different sizes stand on a common line instead of
        // being centred on one another.
        avatars->addWidget(avatar, 0, Qt::AlignBottom);
    }
    avatars->addStretch(1);
    return body;
}

QWidget* GalleryWindow::buildTypography()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    using StyleOf = TextStyleBinding::StyleOf;
    // Pairs each style function with text that shows it in use. Every lambda captures nothing and
    // works from the theme it receives, so a sample can be added with one more row and no change
    // to the loop.
    const struct {
        StyleOf style;
        const char* text;
    } samples[] = {
        { [](const AppTheme& t) { return DriveTypography::authHero(t); }, "Vos fichiers, partout." },
        { [](const AppTheme& t) { return DriveTypography::authTagline(t); },
            "Synchronisez et partagez en toute sécurité." },
        { [](const AppTheme& t) { return t.text().titleLarge; }, "Titre large" },
        { [](const AppTheme& t) { return DriveTypography::emptyTitle(t); }, "Titre d'état vide" },
        { [](const AppTheme& t) { return DriveTypography::sectionHeader(t); }, "En-tête de section" },
        { [](const AppTheme& t) { return t.text().bodyMedium; }, "Corps de texte moyen, pour les descriptions." },
        { [](const AppTheme& t) { return DriveTypography::cardMeta(t); }, "Métadonnées · 2,4 Mo · modifié hier" },
    };
    for (const auto& sample : samples) {
        auto* label = new QLabel(QString::fromUtf8(sample.text));
        TextStyleBinding::bind(label, sample.style);
        column->addWidget(label);
    }
    return body;
}

// Shows colour roles as tiles, each with its background role and the text colour used on it, so
// the contrast of the pair can be judged by reading the tile's name.
QWidget* GalleryWindow::buildSwatches()
{
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    // The theme is looked up through the window, as body has no parent yet. The scheme is copied
    // into a local and read once, while the page is being built.
    const ColorScheme c = AppTheme::of(this).colors();
    const struct {
        QColor color;
        QColor on;
        const char* name;
    } roles[] = {
        { c.primary, c.onPrimary, "primary" },
        { c.primaryContainer, c.onPrimaryContainer, "primary container" },
        { c.secondaryContainer, c.onSecondaryContainer, "secondary container" },
        { c.tertiaryContainer, c.onTertiaryContainer, "tertiary container" },
        { c.surfaceContainerLow, c.onSurface, "container low" },
        { c.surfaceContainerHighest, c.onSurface, "container highest" },
        { c.inverseSurface, c.onInverseSurface, "inverse surface" },
        { c.error, c.onError, "error" },
        { c.outlineVariant, c.onSurface, "outline variant" },
    };
    int index = 0;
    for (const auto& role : roles) {
        auto* swatch = new QLabel(QString::fromUtf8(role.name));
        swatch->setMinimumHeight(40);
        swatch->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        swatch->setContentsMargins(8, 0, 8, 6);
        // Both placeholders are filled in a single call. QColor::name() yields the #RRGGBB form,
        // which style sheets accept but which carries no alpha, so a role is painted as an opaque
        // colour.
        swatch->setStyleSheet(QStringLiteral("background-color: %1; color: %2; border-radius: 8px; font-size: 11px;")
                                  .arg(role.color.name(), role.on.name()));
        // Fills three columns row by row. Index 4, "container low", goes to row 4 / 3 = 1 and
        // column 4 % 3 = 1; the nine roles make exactly three full rows.
        grid->addWidget(swatch, index / 3, index % 3);
        ++index;
    }
    return body;
}

// Builds the bar and, as a side effect, creates the buttons stored in m_tabs. The constructor
// therefore has to call it before showPage. Its stretch after the subtitle pushes the tabs and
// icon buttons to the right edge.
QWidget* GalleryWindow::buildHeader()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 14, 16, 6);
    auto* avatar = new AppAvatar(QStringLiteral("Korvane"), AppAvatarSize::Sm);
    auto* title = new QLabel(QStringLiteral("Design system"));
    TextStyleBinding::bind(
        title, [](const AppTheme& theme) { return theme.text().titleLarge.withPixelSize(16).withWeight(600); });
    auto* subtitle = new QLabel(QStringLiteral("Thème, contrôles, retours et chargement"));
    TextStyleBinding::bind(subtitle, [](const AppTheme& theme) {
        return theme.text().bodyMedium.withColor(DriveTextLevels::muted(theme.colors()));
    });
    row->addWidget(avatar);
    row->addSpacing(8);
    row->addWidget(title);
    row->addSpacing(12);
    row->addWidget(subtitle);
    row->addStretch(1);
    const QString tabNames[] = { QStringLiteral("Contrôles"), QStringLiteral("États et chargement") };
    for (int i = 0; i < 2; ++i) {
        // Both tabs start in the unselected look; the first call to showPage highlights the right
        // one.
        m_tabs[i] = new AppButton(tabNames[i], AppButtonVariant::Text);
        // The index is captured by value because the loop variable is gone by the time a click
        // arrives. Passing this as the context object ends the connection when the window is
        // destroyed.
        connect(m_tabs[i], &AppButton::clicked, this, [this, i] { showPage(i); });
        m_tabs[i]->setSize(AppButtonSize::Small);
        row->addWidget(m_tabs[i]);
    }
    row->addSpacing(12);
    // The button advertises the mode it leads to, not the current one: in dark mode it gets the
    // light icon and the "Thème clair" label. This choice is made once, when the header is built.
    const bool dark = m_themes->state().mode == ThemeMode::Dark;
    auto* toggle = AppButton::iconButton(dark ? AppIconGlyph::LightMode : AppIconGlyph::DarkMode,
        dark ? QStringLiteral("Thème clair") : QStringLiteral("Thème sombre"));
    connect(toggle, &AppIconButton::clicked, this, [this] {
        // The mode is read again at click time instead of reusing the value captured when the
        // header was built, so repeated clicks alternate. A mode other than Dark leads to Dark.
        const ThemeMode next = m_themes->state().mode == ThemeMode::Dark ? ThemeMode::Light : ThemeMode::Dark;
        // The click handler is an ordinary function that cannot await, so the result of setMode is
        // handed to fireAndForget along with a label naming the operation, and the handler returns
        // without using an outcome.
        fireAndForget(m_themes->setMode(next), QStringLiteral("theme de la galerie"));
    });
    auto* notify = AppButton::iconButton(AppIconGlyph::InfoOutline, QStringLiteral("Afficher des notifications"));
    connect(notify, &AppIconButton::clicked, this, &GalleryWindow::showSampleToasts);
    row->addWidget(notify);
    row->addWidget(toggle);
    return bar;
}

// Stacks rows for variants, sizes, states, a full-width button and icon buttons. None of these
// buttons is connected to a handler here; they are present for their appearance and their own
// interaction states.
QWidget* GalleryWindow::buildButtons()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* variants = new QHBoxLayout;
    variants->setSpacing(8);
    variants->addWidget(new AppButton(QStringLiteral("Importer"), AppButtonVariant::Primary));
    variants->addWidget(new AppButton(QStringLiteral("Partager"), AppButtonVariant::Secondary));
    variants->addWidget(new AppButton(QStringLiteral("Supprimer"), AppButtonVariant::Destructive));
    variants->addWidget(new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text));
    variants->addStretch(1);
    column->addLayout(variants);

    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(8);
    auto* small = new AppButton(QStringLiteral("Petit"), AppButtonVariant::Primary);
    small->setSize(AppButtonSize::Small);
    // No size is set on this one, so it shows the default size between the explicit Small and
    // Large. It is also the sample that carries an icon on both sides.
    auto* medium = new AppButton(QStringLiteral("Moyen"), AppButtonVariant::Primary);
    medium->setLeadingIcon(AppIconGlyph::Upload);
    medium->setTrailingIcon(AppIconGlyph::ChevronRight);
    auto* large = new AppButton(QStringLiteral("Grand"), AppButtonVariant::Secondary);
    large->setSize(AppButtonSize::Large);
    large->setLeadingIcon(AppIconGlyph::Download);
    // Centred vertically so that buttons of unequal height line up on their middles instead of
    // being stretched to the tallest.
    sizes->addWidget(small, 0, Qt::AlignVCenter);
    sizes->addWidget(medium, 0, Qt::AlignVCenter);
    sizes->addWidget(large, 0, Qt::AlignVCenter);
    sizes->addStretch(1);
    column->addLayout(sizes);

    auto* states = new QHBoxLayout;
    states->setSpacing(8);
    auto* loading = new AppButton(QStringLiteral("Envoi…"), AppButtonVariant::Primary);
    loading->setLoading(true);
    auto* loadingOutlined = new AppButton(QStringLiteral("Chargement"), AppButtonVariant::Secondary);
    loadingOutlined->setLoading(true);
    auto* disabled = new AppButton(QStringLiteral("Indisponible"), AppButtonVariant::Primary);
    disabled->setEnabled(false);
    states->addWidget(loading);
    states->addWidget(loadingOutlined);
    states->addWidget(disabled);
    states->addStretch(1);
    column->addLayout(states);

    auto* full = new AppButton(QStringLiteral("Créer un dossier"), AppButtonVariant::Primary);
    full->setLeadingIcon(AppIconGlyph::Add);
    full->setFullWidth(true);
    column->addWidget(full);

    auto* icons = new QHBoxLayout;
    icons->setSpacing(4);
    for (const auto glyph :
        { AppIconGlyph::Folder, AppIconGlyph::Share, AppIconGlyph::Star, AppIconGlyph::Delete, AppIconGlyph::Tune })
        icons->addWidget(AppButton::iconButton(glyph, QStringLiteral("Action")));
    icons->addStretch(1);
    column->addLayout(icons);
    return body;
}

// Shows one field per variant used here, each in a different condition: prefilled, empty with help
// text, in error, prefilled search and empty multiline.
QWidget* GalleryWindow::buildFields()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* name = new AppTextField(AppTextFieldVariant::Text);
    name->setLabel(QStringLiteral("Nom du dossier"));
    name->setText(QStringLiteral("Rapports 2026"));
    name->setPrefixIcon(AppIconGlyph::Folder);
    column->addWidget(name);

    auto* email = new AppTextField(AppTextFieldVariant::Email);
    email->setLabel(QStringLiteral("Adresse e-mail"));
    email->setPrefixIcon(AppIconGlyph::Mail);
    email->setHelpText(QStringLiteral("Nous n'afficherons jamais votre adresse."));
    column->addWidget(email);

    auto* password = new AppTextField(AppTextFieldVariant::Password);
    password->setLabel(QStringLiteral("Mot de passe"));
    password->setPrefixIcon(AppIconGlyph::Lock);
    password->setText(QStringLiteral("correct-horse"));
    // The error is set by hand and nothing here checks the password, so the message is on display
    // from the start and has no link to the length of the sample text.
    password->setErrorText(QStringLiteral("Le mot de passe est trop court."));
    column->addWidget(password);

    auto* search = new AppTextField(AppTextFieldVariant::Search);
    search->setHint(QStringLiteral("Rechercher dans Mon drive"));
    search->setText(QStringLiteral("facture"));
    column->addWidget(search);

    auto* notes = new AppTextField(AppTextFieldVariant::Multiline);
    notes->setLabel(QStringLiteral("Message"));
    notes->setHint(QStringLiteral("Ajoutez un message pour les destinataires"));
    column->addWidget(notes);
    return body;
}

// Builds its own heading and bare grid instead of going through section(), so the sample cards are
// seen against the page background and not on top of a Soft card.
QWidget* GalleryWindow::buildCards()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sectionHeader(QStringLiteral("CARTES"), this));
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    const struct {
        AppCardVariant variant;
        const char* name;
        const char* meta;
    } cards[] = {
        { AppCardVariant::Elevated, "Élevée", "Surface, élévation 1" },
        { AppCardVariant::Outlined, "Contour", "Bordure 0,5 px" },
        { AppCardVariant::Filled, "Remplie", "Conteneur le plus haut" },
        { AppCardVariant::Tonal, "Tonale", "Conteneur primaire" },
        { AppCardVariant::Soft, "Douce", "Interactive : survolez-la" },
        { AppCardVariant::Outlined, "Interactive", "Contour, cliquable" },
    };
    int index = 0;
    for (const auto& spec : cards) {
        auto* card = new AppCard(spec.variant);
        auto* content = new QWidget;
        auto* inner = new QVBoxLayout(content);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(4);
        auto* icon = new QLabel;
        // A pixmap holds finished pixels, so the primary colour is settled here at build time,
        // unlike the title and caption, whose styles are given as functions of the theme.
        icon->setPixmap(AppIcon::pixmap(AppIconGlyph::Folder, 20, AppTheme::of(this).colors().primary));
        auto* title = new QLabel(QString::fromUtf8(spec.name));
        TextStyleBinding::bind(title, [](const AppTheme& theme) { return theme.text().titleMedium; });
        inner->addWidget(icon);
        inner->addSpacing(4);
        inner->addWidget(title);
        inner->addWidget(caption(QString::fromUtf8(spec.meta), this));
        card->setChild(content);
        card->setPadding(14);
        // Depends on the order of the table: indexes 4 and 5, the Soft card and the second
        // Outlined one, are made clickable, and a click shows a snackbar. An entry inserted before
        // them shifts which cards respond.
        if (index >= 4) {
            card->setInteractive(true);
            connect(
                card, &AppCard::clicked, this, [this] { AppSnackbar::info(this, QStringLiteral("Carte ouverte.")); });
        }
        // Two columns filled row by row: index 5 goes to row 5 / 2 = 2 and column 5 % 2 = 1, so
        // the two interactive cards share the last row.
        grid->addWidget(card, index / 2, index % 2);
        ++index;
    }
    column->addLayout(grid);
    return box;
}

// Produces list tiles only; the avatars have their own section, built by buildAvatars. The tiles
// cover the plain, subtitle, switch, checkbox and compact variants, and no handler is attached to
// them here.
QWidget* GalleryWindow::buildListAndAvatars()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    auto* folder = new AppListTile(QStringLiteral("Mon drive"), AppListTileVariant::Standard);
    folder->setLeadingIcon(AppIconGlyph::Folder);
    folder->setInteractive(true);
    column->addWidget(folder);

    auto* shared = new AppListTile(QStringLiteral("Partagés avec moi"), AppListTileVariant::WithSubtitle);
    shared->setLeadingIcon(AppIconGlyph::Group);
    shared->setSubtitle(QStringLiteral("12 éléments · modifié hier"));
    shared->setInteractive(true);
    column->addWidget(shared);

    auto* sync = new AppListTile(QStringLiteral("Synchroniser au démarrage"), AppListTileVariant::WithSwitch);
    sync->setLeadingIcon(AppIconGlyph::Cloud);
    sync->setSwitchValue(true);
    column->addWidget(sync);

    auto* offline = new AppListTile(QStringLiteral("Mode hors ligne"), AppListTileVariant::WithSwitch);
    offline->setLeadingIcon(AppIconGlyph::CloudOff);
    offline->setSwitchValue(false);
    // Combines an off switch with a disabled tile, in contrast to the enabled tile above it whose
    // switch is on.
    offline->setEnabled(false);
    column->addWidget(offline);

    auto* check = new AppListTile(QStringLiteral("Inclure les sous-dossiers"), AppListTileVariant::WithCheckbox);
    column->addWidget(check);

    auto* compact = new AppListTile(QStringLiteral("Compact"), AppListTileVariant::Compact);
    compact->setLeadingIcon(AppIconGlyph::File);
    compact->setSubtitle(QStringLiteral("Rangée dense"));
    column->addWidget(compact);

    auto* remove = new AppListTile(QStringLiteral("Se déconnecter"), AppListTileVariant::Standard);
    remove->setLeadingIcon(AppIconGlyph::Logout);
    // The destructive look and the interactive behaviour are separate settings, so this row sets
    // both to resemble a real sign-out entry.
    remove->setDestructive(true);
    remove->setInteractive(true);
    column->addWidget(remove);

    return body;
}

// Places an empty state and an error state side by side in one row so the two can be compared. The
// texts are samples: no folder is inspected and no connection is attempted.
QWidget* GalleryWindow::buildFeedback()
{
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    // Not added to a layout here; it is passed to the EmptyState below as the action that goes
    // with its message.
    auto* upload = new AppButton(QStringLiteral("Importer"), AppButtonVariant::Primary);
    upload->setLeadingIcon(AppIconGlyph::Upload);
    row->addWidget(new EmptyState(AppIconGlyph::Inbox, QStringLiteral("Ce dossier est vide"),
        QStringLiteral("Glissez des fichiers ici ou importez-les depuis votre ordinateur."), upload));
    auto* error = new ErrorStateView;
    error->setPresentation(QStringLiteral("Impossible de se connecter au serveur. Vérifiez votre connexion réseau."),
        QStringLiteral("Réessayer"), QStringLiteral("c0ffee-42"));
    error->setRetryOffered(true);
    row->addWidget(error);
    return body;
}

// Imitates a loading row, a round placeholder with two lines beside it. buildFeedbackPage puts it
// above the grid skeleton within the same section.
QWidget* GalleryWindow::buildSkeletons()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* bars = new QHBoxLayout;
    bars->setSpacing(12);
    bars->addWidget(new Skeleton(40, 40, std::nullopt, SkeletonShape::Circle));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    lines->addWidget(new Skeleton(std::nullopt, 14));
    lines->addWidget(new Skeleton(160, 10));
    // The stretch of 1 gives the lines the width left over beside the circle.
    bars->addLayout(lines, 1);
    column->addLayout(bars);
    return body;
}

// Runs when the header's notification button is clicked and issues one toast per severity used
// here, back to back in the same handler, so a click also shows how several notifications behave
// together.
void GalleryWindow::showSampleToasts()
{
    KorvaToast::show(this, ToastSpec { QStringLiteral("Profil enregistré."), ToastSeverity::Success, 0ms });
    KorvaToast::show(
        this, ToastSpec { QStringLiteral("3 fichiers importés dans « Rapports 2026 »."), ToastSeverity::Info, 0ms });
    KorvaToast::show(this,
        ToastSpec { QStringLiteral("L'espace de stockage est presque plein : il reste moins de 5 % "
                                   "de votre quota."),
            ToastSeverity::Warning, 0ms });
    KorvaToast::show(this, ToastSpec { QStringLiteral("Impossible d'ouvrir le lien."), ToastSeverity::Error, 0ms });
}

// Opens the destructive confirmation with sample wording over this window. The answer is not read
// here, so confirming deletes no file.
void GalleryWindow::openSampleDialog()
{
    AppDialog::openDestructiveConfirm(this, QStringLiteral("Supprimer définitivement ?"),
        QStringLiteral("« Rapport annuel.pdf » sera supprimé pour tous les membres. "
                       "Cette action est irréversible."),
        QStringLiteral("Supprimer"));
}

} // namespace korvane

#include "moc_gallery_window.cpp"
