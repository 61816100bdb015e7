/*
 * Asks for e-mail addresses, a role and an optional message, and sends them as one external
 * invitation. show() opens the overlay and waits for its answer, which comes from finish(): false
 * from the cancel button, true once send() has a result without failures. Any other outcome of
 * send() shows an error and leaves the dialog open with its fields as they were. Because send() is
 * a coroutine, the dialog may be closed or deleted while it waits, so it checks for both before
 * touching a widget again. The layout has a wide form with the brand panel and a narrow one
 * without it, both decided by kWideFrom.
 */
#include "features/sharing/presentation/external_invite_dialog.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/icon_label.h"
#include "design_system/controls/text_label.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/app_snackbar.h"
#include "features/sharing/application/share_hub_controller.h"
#include "features/sharing/domain/share_principal_rules.h"
#include "features/sharing/presentation/access_list_components.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

// Paints its own rounded ground from the theme at each repaint, so the colour is looked up anew
// instead of being fixed when the panel is built.
class InviteBrandPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, AppTheme::of(this).colors().surfaceContainerLow);
    }
};

// The same kind of ground in the error container colour, with a smaller radius, behind the warning
// about sharing outside the organisation.
class InviteSecurityNote : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, AppTheme::of(this).colors().errorContainer);
    }
};

// Starts from the label's own font and changes only the weight, so family and size stay those of
// the text level.
TextLabel* inviteFieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new TextLabel(text, TextLevel::labelMedium, TextTone::muted, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

} // namespace

// The card is one row: the brand panel at its fixed width, then the form, which takes the rest and
// scrolls. Both members are set here because resizeEvent() and cardSize() use them without a null
// check.
ExternalInviteDialog::ExternalInviteDialog(ShareHubController& controller, QWidget* context)
    : ShareOverlay(context)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("externalInviteDialog"));
    auto* row = new QHBoxLayout(card());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_brand = buildBrandPanel();
    row->addWidget(m_brand);
    auto* scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The form is resized to the viewport's width, so it only ever needs to scroll vertically.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    m_form = buildForm();
    m_form->setAutoFillBackground(false);
    scroll->setWidget(m_form);
    row->addWidget(scroll, 1);
}

// Returns the accepted addresses in the order typed, duplicates included; parts that
// isShareEmail() refuses are left out. An empty list therefore means that nothing usable was
// typed, which is how send() reads it.
QList<QString> ExternalInviteDialog::addressesOf(const QString& text)
{
    // A run of commas, semicolons and white space counts as one separator: "x, y;  z" gives x, y
    // and z with no empty parts between. It is static so that the pattern is built only once.
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    QList<QString> addresses;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty() && isShareEmail(trimmed))
            addresses.append(trimmed);
    }
    return addresses;
}

QWidget* ExternalInviteDialog::buildBrandPanel()
{
    auto* panel = new InviteBrandPanel(card());
    panel->setObjectName(QStringLiteral("inviteBrandPanel"));
    // cardSize() subtracts this same 260 to find the form's width; change both together, or the
    // card's height is worked out for the wrong width.
    panel->setFixedWidth(260);
    const ColorScheme colors = AppTheme::of(this).colors();
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    auto* tile = new QLabel(panel);
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(colors.primary.name()));
    tile->setPixmap(AppIcon::pixmap(AppIconGlyph::Share, 24, colors.onPrimary, devicePixelRatioF()));
    column->addWidget(tile);
    auto* title = TextLabel::paragraph(QStringLiteral("Collaboration sécurisée"), TextLevel::titleLarge, TextTone::standard, panel);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
    column->addWidget(TextLabel::paragraph(QStringLiteral("Invitez des partenaires externes à collaborer sur des fichiers "
                                                          "sensibles tout en gardant le contrôle total de vos données."),
        TextLevel::bodyMedium, TextTone::variant, panel));
    // The stretch takes the spare height and so keeps the level line at the bottom of the panel.
    column->addStretch(1);
    auto* level = new QHBoxLayout;
    level->setSpacing(6);
    level->addWidget(new IconLabel(AppIconGlyph::VerifiedUser, 16, colors.onSurfaceVariant, panel));
    auto* label = new TextLabel(QStringLiteral("NIVEAU ENTREPRISE"), TextLevel::labelSmall, TextTone::muted, panel);
    QFont spaced = label->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(spaced);
    // With the Ignored policy, the label cannot demand more than the panel has: 212 px remain
    // between the margins, less the icon and the spacing.
    label->setMinimumWidth(1);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    level->addWidget(label, 1);
    column->addLayout(level);
    return panel;
}

QWidget* ExternalInviteDialog::buildForm()
{
    // Created without a parent, as the scroll area takes ownership when the constructor calls
    // setWidget().
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("inviteForm"));
    const ColorScheme colors = AppTheme::of(this).colors();
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    column->addWidget(new TextLabel(QStringLiteral("Envoyer une invitation"), TextLevel::titleLarge, TextTone::standard, form));
    column->addWidget(TextLabel::paragraph(
        QStringLiteral("Invitez des utilisateurs externes par e-mail à collaborer."), TextLevel::bodyMedium, TextTone::muted, form));
    column->addSpacing(8);
    column->addWidget(inviteFieldLabel(QStringLiteral("Adresses e-mail"), form));
    m_addresses = new AppTextField(AppTextFieldVariant::Email, form);
    m_addresses->setObjectName(QStringLiteral("inviteAddresses"));
    m_addresses->setHint(QStringLiteral("prenom.nom@partenaire.fr"));
    m_addresses->setHelpText(QStringLiteral("Séparez plusieurs e-mails par des virgules."));
    column->addWidget(m_addresses);
    column->addWidget(inviteFieldLabel(QStringLiteral("Niveau de permission"), form));
    m_role = new QComboBox(form);
    m_role->setObjectName(QStringLiteral("inviteRole"));
    m_role->setMinimumHeight(40);
    // Each entry carries its preset as an int in the item data, which send() turns back into a
    // SharePreset; the label is for display only.
    for (SharePreset preset : kAllSharePresets)
        m_role->addItem(AppIcon::icon(shareRoleGlyph(preset), 16, colors.onSurfaceVariant),
            SharePresetMapping::label(preset), int(preset));
    // Uses the enum value as a row index, which selects the editor role only while
    // kAllSharePresets follows the order of the enum.
    m_role->setCurrentIndex(int(SharePreset::editor));
    column->addWidget(m_role);
    column->addWidget(inviteFieldLabel(QStringLiteral("Message (facultatif)"), form));
    m_message = new AppTextField(AppTextFieldVariant::Multiline, form);
    m_message->setObjectName(QStringLiteral("inviteMessage"));
    m_message->setHint(QStringLiteral("Ajouter une note à votre invitation…"));
    column->addWidget(m_message);

    auto* note = new InviteSecurityNote(form);
    note->setObjectName(QStringLiteral("inviteSecurityNote"));
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(12, 12, 12, 12);
    noteRow->setSpacing(10);
    // Aligned to the top, so the icon stays beside the title when the text below runs over several
    // lines.
    noteRow->addWidget(new IconLabel(AppIconGlyph::WarningAmber, 18, colors.onErrorContainer, note), 0, Qt::AlignTop);
    auto* noteTexts = new QVBoxLayout;
    noteTexts->setSpacing(2);
    auto* noteTitle = new TextLabel(QStringLiteral("Note de sécurité importante"), TextLevel::labelLarge, TextTone::standard, note);
    QFont bold = noteTitle->font();
    bold.setBold(true);
    noteTitle->setFont(bold);
    noteTexts->addWidget(noteTitle);
    noteTexts->addWidget(TextLabel::paragraph(
        QStringLiteral("Vous partagez des données hors de votre organisation. Les destinataires externes auront accès au "
                       "contenu jusqu'à ce que leur accès soit révoqué manuellement."),
        TextLevel::bodySmall, TextTone::standard, note));
    noteRow->addLayout(noteTexts, 1);
    column->addSpacing(4);
    column->addWidget(note);
    column->addSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text, form);
    cancel->setObjectName(QStringLiteral("inviteCancel"));
    m_send = new AppButton(QStringLiteral("Envoyer l'invitation"), AppButtonVariant::Primary, form);
    m_send->setObjectName(QStringLiteral("inviteSend"));
    m_send->setLeadingIcon(AppIconGlyph::ArrowForward);
    buttons->addWidget(cancel);
    buttons->addWidget(m_send);
    column->addLayout(buttons);
    // Stays usable while an invitation is being sent: the dialog then finishes with false, and
    // send() finds it finished and stops without a message.
    connect(cancel, &QAbstractButton::clicked, this, [this] { finish(QVariant(false)); });
    // A second click during a send is ignored, since m_sending stays set until the result is in.
    connect(m_send, &QAbstractButton::clicked, this, [this] {
        if (!m_sending)
            fireAndForget(send(), QStringLiteral("invitation externe"));
    });
    return form;
}

// Gives the card's size for a window. The width is the window's less 32, at least 280, then capped
// by the limit of the wide or narrow form: a window 300 wide gives 280, as 268 is too small,
// before the cap. The height is what the form wants, within the window's height less 48 but with
// at least 320 allowed.
QSize ExternalInviteDialog::cardSize(const QSize& window) const
{
    const bool wide = window.width() >= kWideFrom;
    const int width = std::min(wide ? kWideMaxWidth : kNarrowMaxWidth, std::max(280, window.width() - 32));
    const int formWidth = wide ? width - 260 : width;
    // Wrapped text grows taller as the form gets narrower, so the height is asked for at the width
    // the form will really have; the plain size hint serves only when height does not depend on
    // width.
    const int wanted = m_form->hasHeightForWidth() ? m_form->heightForWidth(formWidth) : m_form->sizeHint().height();
    // In a window 700 high the limit is 652: a form that wants 500 gets 500, and one that wants
    // 900 gets 652 and scrolls.
    return { width, std::min(std::max(320, window.height() - 48), wanted) };
}

void ExternalInviteDialog::resizeEvent(QResizeEvent* event)
{
    // Uses the same threshold as cardSize(), and comes before placeCard(), so the panel's
    // visibility already matches the new width when the card is placed.
    m_brand->setVisible(event->size().width() >= kWideFrom);
    placeCard();
    ShareOverlay::resizeEvent(event);
}

// Runs from the click up to the wait for the controller, then goes on when the result arrives.
// With no valid address it ends before m_sending is set, so there is nothing to undo.
QCoro::Task<> ExternalInviteDialog::send()
{
    const QList<QString> addresses = addressesOf(m_addresses->text());
    if (addresses.isEmpty()) {
        AppSnackbar::error(this, QStringLiteral("Saisissez au moins une adresse e-mail valide."));
        co_return;
    }
    // Taken before the wait, because afterwards the dialog itself may no longer exist to be asked.
    const LifetimeGuard::Watch alive = m_guard.watch();
    m_sending = true;
    m_send->setLoading(true);
    const QString typed = m_message->text().trimmed();
    // A message of nothing but white space counts as none, so the controller gets no note rather
    // than an empty one.
    const std::optional<QString> note = typed.isEmpty() ? std::nullopt : std::optional<QString>(typed);
    const SharePreset preset = SharePreset(m_role->currentData().toInt());
    QCoro::Task<std::optional<BatchShareResult>> inviting = m_controller.inviteExternal(addresses, preset, note);
    const std::optional<BatchShareResult> result = co_await std::move(inviting);
    // The order matters: isFinished() reads the dialog and may only be called once `alive` has
    // shown that it still exists. A dialog already finished gets no message and no second answer.
    if (!alive || isFinished())
        co_return;
    // Reset ahead of the checks below, so that after either error the button works again and the
    // user can retry.
    m_sending = false;
    m_send->setLoading(false);
    if (!result) {
        AppSnackbar::error(this, QStringLiteral("L'envoi de l'invitation a échoué. Vérifiez votre connexion et réessayez."));
        co_return;
    }
    // Some invitations failed: the message gives only their number, and the dialog does not finish
    // with true.
    if (!result->failed.isEmpty()) {
        AppSnackbar::error(this, QStringLiteral("%1 invitation(s) en échec.").arg(result->failed.size()));
        co_return;
    }
    finish(QVariant(true));
}

// Gives true when the invitation went out, false when it was cancelled, and nothing when the
// overlay ended without an answer, so a caller can tell a refusal from a dialog that was merely
// closed.
QCoro::Task<std::optional<bool>> ExternalInviteDialog::show(QWidget* context, ShareHubController& controller)
{
    auto* dialog = new ExternalInviteDialog(controller, context);
    dialog->open();
    QCoro::Task<std::optional<QVariant>> waiting = ShareOverlay::resultOf(dialog);
    const std::optional<QVariant> answer = co_await std::move(waiting);
    if (!answer)
        co_return std::nullopt;
    co_return answer->toBool();
}

} // namespace korvane

#include "moc_external_invite_dialog.cpp"
