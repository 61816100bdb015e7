/*
 * Shows a warning with two answers while the mirror is paused or deletions are held back. Each
 * change of the sync status runs refresh(), which asks textFor() for the sentence and hides the
 * banner when there is none. The kind, fixed at construction, selects the text, icon, button
 * labels and signals. Clicks only emit signals, so the owner of the banner has to carry out the
 * answer. Palette and language changes come in through changeEvent(), which redoes the colours or
 * the words.
 */
#include "features/sync/presentation/mirror_pause_banner.h"

#include "core/common/state_holder.h"
#include "design_system/controls/app_button.h"
#include "features/sync/application/sync_status_state.h"
#include "features/sync/presentation/error_banner_style.h"
#include "l10n/app_l10n.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int kPauseBannerIconSize = 18;

// Puts the folder, with the platform's own separators, into the sentence for the trouble. The
// folder goes in through a single arg() call, so a "%1" inside its name is left as it is.
QString folderText(SyncFolderTrouble trouble, const QString& folder, bool french)
{
    const QString shown = QDir::toNativeSeparators(folder);
    switch (trouble) {
    case SyncFolderTrouble::missing:
        return french ? QStringLiteral("Le dossier de synchronisation est introuvable : %1. La synchronisation est "
                                       "en pause et rien n'est supprimé sur le service.")
                            .arg(shown)
                      : QStringLiteral("The sync folder cannot be found: %1. Sync is paused and nothing is deleted "
                                       "on the service.")
                            .arg(shown);
    case SyncFolderTrouble::notFolder:
        return french ? QStringLiteral("Le dossier de synchronisation n'est plus un dossier : %1. La synchronisation "
                                       "est en pause et rien n'est supprimé sur le service.")
                            .arg(shown)
                      : QStringLiteral("The sync folder is no longer a folder: %1. Sync is paused and nothing is "
                                       "deleted on the service.")
                            .arg(shown);
    case SyncFolderTrouble::emptied:
        return french ? QStringLiteral("Le dossier de synchronisation a été vidé : %1. La synchronisation est en "
                                       "pause et rien n'est supprimé sur le service.")
                            .arg(shown)
                      : QStringLiteral("The sync folder was emptied: %1. Sync is paused and nothing is deleted on "
                                       "the service.")
                            .arg(shown);
    }
    // Reached only for a value outside the three cases, and gives an empty string.
    return {};
}

} // namespace

MirrorPauseBanner::MirrorPauseBanner(StateHolder<SyncStatusState>& status, Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_status(status)
    , m_kind(kind)
{
    setObjectName(kind == Kind::folder ? QStringLiteral("syncFolderBanner") : QStringLiteral("heldDeletionsBanner"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(4);
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(kPauseBannerIconSize, kPauseBannerIconSize);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("syncBannerText"));
    // The folder's name is the user's: never read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_text, 1);
    column->addLayout(row);
    // The answers on a line of their own, under the text: they stay whole at any width.
    m_buttons = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_buttons);
    // 18 px of icon plus the row's 10 px spacing make a 28 px indent, which lines the buttons up
    // with the text above. A change to the row's spacing has to be made here too.
    buttons->setContentsMargins(kPauseBannerIconSize + 10, 0, 0, 0);
    buttons->setSpacing(8);
    // m_first is the more prominent answer in both kinds: looking again or restoring. The answers
    // that download again or delete on the service get the plain text style.
    if (kind == Kind::folder) {
        m_first = addButton(QStringLiteral("lookAgainButton"), true);
        m_second = addButton(QStringLiteral("downloadAgainButton"), false);
        connect(m_first, &AppButton::clicked, this, &MirrorPauseBanner::lookAgainRequested);
        connect(m_second, &AppButton::clicked, this, &MirrorPauseBanner::downloadAgainRequested);
    } else {
        m_first = addButton(QStringLiteral("restoreButton"), true);
        m_second = addButton(QStringLiteral("deleteOnServiceButton"), false);
        connect(m_first, &AppButton::clicked, this, &MirrorPauseBanner::restoreRequested);
        connect(m_second, &AppButton::clicked, this, &MirrorPauseBanner::deleteOnServiceRequested);
    }
    buttons->addStretch(1);
    column->addWidget(m_buttons);
    connect(&m_status, &StateHolderBase::stateChanged, this, &MirrorPauseBanner::refresh);
    // Has to come after the buttons are made, since it sets their labels. It ends in refresh(),
    // which gives the banner its first text and visibility.
    retranslate();
    restyle();
}

// Needs m_buttons and its layout to exist already. The label starts empty and is filled by
// retranslate(), so a language change and the first display take the same path.
AppButton* MirrorPauseBanner::addButton(const QString& objectName, bool primary)
{
    auto* button
        = new AppButton(QString(), primary ? AppButtonVariant::Secondary : AppButtonVariant::Text, m_buttons);
    button->setObjectName(objectName);
    button->setSize(AppButtonSize::Small);
    m_buttons->layout()->addWidget(button);
    return button;
}

// Works from its arguments alone, without a banner instance. An empty optional means the banner
// should be hidden. The folder kind depends on folderTrouble alone, the other kind on the count as
// well.
std::optional<QString> MirrorPauseBanner::textFor(const SyncStatusState& state, Kind kind, bool french)
{
    const MirrorPauseState& pause = state.mirrorPause;
    if (kind == Kind::folder) {
        if (!pause.folderTrouble)
            return std::nullopt;
        return folderText(*pause.folderTrouble, pause.syncFolder, french);
    }
    // A lost folder says more: its banner stands alone.
    if (pause.heldDeletionCount < 1 || pause.folderTrouble)
        return std::nullopt;
    // The count is at least 1 from here on. For 1 the texts begin "1 élément a été supprimé" and
    // "1 item was deleted"; for 3 they begin "3 éléments ont été supprimés" and "3 items were
    // deleted".
    const int n = pause.heldDeletionCount;
    if (french) {
        const QString items = n >= 2 ? QStringLiteral("%1 éléments ont été supprimés").arg(n)
                                     : QStringLiteral("%1 élément a été supprimé").arg(n);
        return items + QStringLiteral(" du dossier local. Rien n'a encore été supprimé sur le service.");
    }
    const QString items = n == 1 ? QStringLiteral("1 item was deleted") : QStringLiteral("%1 items were deleted").arg(n);
    return items + QStringLiteral(" from the local folder. Nothing was deleted on the service yet.");
}

QString MirrorPauseBanner::text() const
{
    return m_text->text();
}

void MirrorPauseBanner::setBusy(bool busy)
{
    for (AppButton* button : { m_first, m_second })
        button->setEnabled(!busy);
}

// Sets the labels for the current language, then calls refresh(), because the sentence depends on
// the language as well as on the state.
void MirrorPauseBanner::retranslate()
{
    const bool french = AppL10n::of(this).isFrench();
    if (m_kind == Kind::folder) {
        m_first->setText(french ? QStringLiteral("Rechercher à nouveau") : QStringLiteral("Look again"));
        m_second->setText(french ? QStringLiteral("Télécharger à nouveau") : QStringLiteral("Download again"));
    } else {
        m_first->setText(french ? QStringLiteral("Restaurer les fichiers") : QStringLiteral("Restore the files"));
        m_second->setText(
            french ? QStringLiteral("Supprimer aussi sur le service") : QStringLiteral("Delete on the service too"));
    }
    refresh();
}

void MirrorPauseBanner::refresh()
{
    const std::optional<QString> text = textFor(m_status.state(), m_kind, AppL10n::of(this).isFrench());
    m_text->setText(text.value_or(QString()));
    // With nothing left to ask, the buttons are enabled again, so the banner does not come back
    // with answers still locked from the last time. While a text remains, the busy state is left
    // alone.
    if (!text)
        setBusy(false);
    setVisible(text.has_value());
}

// Runs at construction and on each palette change, as the icon's pixmap and the text's palette
// hold fixed colours.
void MirrorPauseBanner::restyle()
{
    const AppIconGlyph glyph = m_kind == Kind::folder ? AppIconGlyph::SyncProblem : AppIconGlyph::WarningAmber;
    styleErrorBannerContent(*this, *m_icon, *m_text, glyph, kPauseBannerIconSize);
}

void MirrorPauseBanner::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The text colour is set on the label's own palette, not the banner's, so restyle() does not
    // bring this event back to the banner.
    if (event->type() == QEvent::PaletteChange)
        restyle();
    else if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void MirrorPauseBanner::paintEvent(QPaintEvent*)
{
    paintErrorBannerBackground(*this);
}

} // namespace korvane

#include "moc_mirror_pause_banner.cpp"
