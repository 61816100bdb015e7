/*
 * Shows the update check as a settings card and leads the user from a check to the installer
 * download. A press on the check button runs runCheck, which stores the awaited status in
 * m_result; refresh then derives the subtitle, the notes and both buttons from m_result and
 * m_checking alone. Code that changes either field must call refresh afterwards, or the card keeps
 * showing the old state. download reads the same stored result when the install button is pressed.
 */
#include "features/settings/presentation/update_card.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_card.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/controls/text_label.h"
#include "design_system/toast/app_snackbar.h"
#include "features/settings/presentation/settings_frame.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korvane {

UpdateCard::UpdateCard(Check check, UrlOpener openUrl, QWidget* parent)
    : QWidget(parent)
    , m_check(std::move(check))
    , m_openUrl(std::move(openUrl))
{
    m_tile = new AppListTile(QStringLiteral("Mise à jour"), AppListTileVariant::WithSubtitle);
    m_tile->setObjectName(QStringLiteral("updateTile"));
    m_tile->setLeadingIcon(AppIconGlyph::CloudDone);
    m_notes = TextLabel::paragraph(QString(), TextLevel::bodySmall, TextTone::muted, nullptr);
    m_notes->setObjectName(QStringLiteral("updateNotes"));
    m_notes->setContentsMargins(16, 0, 16, 4);
    m_install = new AppButton(QStringLiteral("Installer la mise à jour"), AppButtonVariant::Primary);
    m_install->setObjectName(QStringLiteral("updateInstall"));
    m_checkButton = new AppButton(QStringLiteral("Rechercher les mises à jour"), AppButtonVariant::Secondary);
    m_checkButton->setObjectName(QStringLiteral("updateCheck"));
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(16, 4, 16, 8);
    row->addWidget(m_install);
    row->addWidget(m_checkButton);
    row->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(settingsCard(QString(), { m_tile, m_notes, buttons }, this));

    connect(m_install, &QAbstractButton::clicked, this, &UpdateCard::download);
    connect(m_checkButton, &QAbstractButton::clicked, this, [this] {
        // The button is disabled while checking; a press queued before that is dropped.
        if (!m_checking)
            fireAndForget(runCheck(), QStringLiteral("recherche de mise à jour"));
    });
    // Runs last because it writes to the tile, the notes and both buttons, whose pointers have no
    // value before the lines above.
    refresh();
}

QString UpdateCard::systemPackagesText(const QString& version)
{
    return QStringLiteral("La version %1 a été publiée. Sur ce système, Korvane se met à jour avec les paquets "
                          "du système.")
        .arg(version);
}

// A stored result wins over checking: the flag is read only when result is empty. That is why
// runCheck clears m_result before it refreshes; otherwise the old answer would stay up during a
// new check.
QString UpdateCard::subtitleFor(const std::optional<UpdateStatus>& result, bool checking)
{
    if (!result) {
        return checking ? QStringLiteral("Vérification en cours…")
                        : QStringLiteral("Vérifiez si une version plus récente est publiée.");
    }
    if (std::holds_alternative<UpdateUpToDate>(*result))
        return QStringLiteral("Vous utilisez la dernière version.");
    if (const auto* available = std::get_if<UpdateAvailable>(&*result))
        return QStringLiteral("Version %1 disponible.").arg(available->manifest.version);
    if (const auto* packaged = std::get_if<UpdateFromSystemPackages>(&*result))
        return systemPackagesText(packaged->manifest.version);
    const auto* failed = std::get_if<UpdateCheckFailed>(&*result);
    return failed && !failed->message.isEmpty() ? failed->message : UpdateCheckFailed::defaultMessage;
}

QCoro::Task<> UpdateCard::runCheck()
{
    m_result.reset();
    m_checking = true;
    refresh();
    // The card can be destroyed while the check is awaited. The QPointer lives in the coroutine
    // frame and turns null then, so the return below comes before members of a deleted card are
    // touched.
    QPointer<UpdateCard> self(this);
    QCoro::Task<UpdateStatus> checking = m_check();
    const UpdateStatus status = co_await std::move(checking);
    if (!self)
        co_return;
    m_result = status;
    m_checking = false;
    refresh();
}

void UpdateCard::download()
{
    const auto* available = m_result ? std::get_if<UpdateAvailable>(&*m_result) : nullptr;
    if (!available)
        return;
    // The manifest comes from the network: only an HTTPS address is handed to the browser.
    const QUrl url(available->installerUrl);
    // The conditions run left to right, so the opener is not called for an invalid address or
    // another scheme. QUrl lowercases the scheme, so an uppercase HTTPS passes too.
    const bool opened = url.isValid() && url.scheme() == QLatin1String("https") && m_openUrl(url);
    if (!opened)
        AppSnackbar::error(this, QStringLiteral("Impossible d'ouvrir le téléchargement. Réessayez."));
}

void UpdateCard::refresh()
{
    m_tile->setSubtitle(subtitleFor(m_result, m_checking));
    const auto* available = m_result ? std::get_if<UpdateAvailable>(&*m_result) : nullptr;
    const QString notes = available ? available->manifest.notes.value_or(QString()) : QString();
    m_notes->setText(notes);
    m_notes->setVisible(!notes.isEmpty());
    // One of the two buttons is shown at a time: once a newer version is found, installing takes
    // the place of checking.
    m_install->setVisible(available != nullptr);
    m_checkButton->setVisible(available == nullptr);
    m_checkButton->setEnabled(!m_checking);
    m_checkButton->setLoading(m_checking);
}

} // namespace korvane

#include "moc_update_card.cpp"
