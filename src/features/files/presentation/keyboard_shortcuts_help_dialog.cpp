/*
 * Holds the shortcut texts as a plain table and lays them out in a scrollable dialog. show() walks
 * sections() in order and gives each one a title, a divider and its own two-column grid of keys
 * and descriptions, then adds a closing note. The table is only text: no key is bound here, so a
 * changed shortcut has to be changed in its handler and in this list. The content is complete
 * before the dialog opens, because its height is taken from the finished layout.
 */
#include "features/files/presentation/keyboard_shortcuts_help_dialog.h"

#include "design_system/color/color_scheme.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/text_label.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_text_levels.h"
#include "design_system/theme/text_style_binding.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

// The keys of one entry, in a monospace face on a tinted background.
class HelpKeysLabel : public QLabel {
public:
    // The colours are read once, from the parent's theme, so the parent must be given. They go
    // into the style sheet through QColor::name(), which writes "#rrggbb" and leaves out any
    // alpha.
    HelpKeysLabel(const QString& keys, QWidget* parent)
        : QLabel(keys, parent)
    {
        setTextFormat(Qt::PlainText);
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        setContentsMargins(8, 2, 8, 2);
        const ColorScheme colors = AppTheme::of(parent).colors();
        setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px; }")
                          .arg(colors.surfaceContainerHighest.name(), colors.onSurface.name()));
    }
};

} // namespace

// The order of sections and of entries is the order on screen; show() neither sorts nor filters.
QList<KeyboardShortcutsHelpDialog::Section> KeyboardShortcutsHelpDialog::sections()
{
    return {
        { QStringLiteral("Navigation"),
            {
                { QStringLiteral("Tab / Maj-Tab"), QStringLiteral("Passer a l'item suivant / precedent") },
                { QStringLiteral("Entree"), QStringLiteral("Ouvrir le dossier ou telecharger le fichier") },
                { QStringLiteral("Retour arriere"), QStringLiteral("Remonter au dossier parent") },
                { QStringLiteral("Alt + Gauche"), QStringLiteral("Precedent (historique de navigation)") },
                { QStringLiteral("Alt + Droite"), QStringLiteral("Suivant (historique de navigation)") },
            } },
        { QStringLiteral("Sélection"),
            {
                { QStringLiteral("Clic"), QStringLiteral("Sélectionner un item") },
                { QStringLiteral("Ctrl + Clic"), QStringLiteral("Ajouter / retirer de la selection") },
                { QStringLiteral("Maj + Clic"), QStringLiteral("Selectionner une plage") },
                { QStringLiteral("Ctrl + A"), QStringLiteral("Tout selectionner") },
                { QStringLiteral("Echap"), QStringLiteral("Annuler la selection") },
            } },
        { QStringLiteral("Actions"),
            {
                { QStringLiteral("F2"), QStringLiteral("Renommer l'item selectionne") },
                { QStringLiteral("Suppr"), QStringLiteral("Supprimer l'item selectionne") },
                { QStringLiteral("Ctrl + C"), QStringLiteral("Copier la selection") },
                { QStringLiteral("Ctrl + V"), QStringLiteral("Coller dans le dossier courant") },
                { QStringLiteral("Ctrl + N"), QStringLiteral("Nouveau dossier") },
                { QStringLiteral("Ctrl + U"), QStringLiteral("Importer des fichiers") },
                { QStringLiteral("F5"), QStringLiteral("Rafraichir le contenu") },
            } },
        { QStringLiteral("Recherche"), { { QStringLiteral("Ctrl + K"), QStringLiteral("Ouvrir la recherche") } } },
        { QStringLiteral("Partage"),
            {
                { QStringLiteral("Ctrl + Maj + S"), QStringLiteral("Partager l'item selectionne") },
                { QStringLiteral("Ctrl + L"), QStringLiteral("Creer un lien public") },
            } },
        { QStringLiteral("Aide"),
            { { QStringLiteral("Ctrl + ?  /  F1"), QStringLiteral("Afficher ce panneau d'aide") } } },
    };
}

AppDialog* KeyboardShortcutsHelpDialog::show(QWidget* context)
{
    auto* content = new QScrollArea;
    content->setObjectName(QStringLiteral("shortcutsHelp"));
    content->setFrameShape(QFrame::NoFrame);
    // The body follows the width of the viewport, which lets the description column take what the
    // keys leave.
    content->setWidgetResizable(true);
    content->setFixedWidth(560);
    content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the body fills its background, so the surface behind them shows
    // through.
    content->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    // The 8 on the right keeps the descriptions off the vertical scroll bar.
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(6);
    for (const Section& section : sections()) {
        // The style is passed as a function of the theme rather than as a fixed font, so the label
        // works it out from the theme it is given.
        auto* title = new TextLabel(
            section.title.toUpper(),
            [](const AppTheme& theme) { return theme.text().labelLarge.withWeight(700).withLetterSpacing(1.0); }, body);
        column->addSpacing(6);
        column->addWidget(title);
        auto* divider = new QFrame(body);
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedHeight(1);
        column->addWidget(divider);
        auto* grid = new QGridLayout;
        // Each section has a grid of its own, and the grids do not share column widths. The common
        // minimum of 200 makes the descriptions line up from one section to the next as long as no
        // key label is wider.
        grid->setColumnMinimumWidth(0, 200);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(4);
        int row = 0;
        for (const Entry& entry : section.entries) {
            // Without the left alignment the label would fill its cell, and the tinted background
            // would stretch over the whole column instead of hugging the keys.
            grid->addWidget(new HelpKeysLabel(entry.keys, body), row, 0, Qt::AlignLeft);
            grid->addWidget(new TextLabel(entry.description, TextLevel::bodyMedium, TextTone::standard, body), row, 1);
            ++row;
        }
        // Spare width goes to the descriptions, not to the keys.
        grid->setColumnStretch(1, 1);
        column->addLayout(grid);
    }
    column->addSpacing(8);
    column->addWidget(new TextLabel(
        QStringLiteral("Mac : Cmd remplace Ctrl."),
        [](const AppTheme& theme) { return theme.text().bodySmall.withColor(DriveTextLevels::muted(theme.colors())); },
        body));
    content->setWidget(body);
    // Asked only now, since the size hint counts the rows added above. A body 700 high gives a
    // minimum of 480 and scrolls; one 300 high gives 300, with no empty space forced below it.
    content->setMinimumHeight(std::min(480, body->sizeHint().height()));
    // The button is made in a callback because it needs the dialog it closes. The dialog is also
    // the context of the connection, so the connection ends with it.
    return AppDialog::open(context, QStringLiteral("Raccourcis clavier"), content, [](AppDialog* dialog) {
        auto* close = new AppButton(QStringLiteral("Fermer"), AppButtonVariant::Text);
        close->setObjectName(QStringLiteral("helpClose"));
        QObject::connect(close, &QAbstractButton::clicked, dialog, [dialog] { dialog->dismiss(); });
        return QList<QWidget*> { close };
    });
}

} // namespace korvane
