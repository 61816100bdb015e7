/*
 * Two dialogs of the invitation process: one collects an address and a role, the other shows the
 * link of the invitation that was made. Both build a content widget, open it in an AppDialog and
 * wait for the dialog's result; sending the request in between is left to the caller. In the form,
 * the button, Enter in the address field and Enter on the role list all meet in
 * submitInvitation(), which closes the dialog with a two-value list that show() turns into an
 * InviteMemberRequest.
 */
#include "features/organizations/presentation/invite_member_dialog.h"

#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "design_system/toast/app_snackbar.h"
#include "features/organizations/domain/invitation_url.h"
#include "features/security/presentation/secret_clipboard.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextOption>
#include <QRegularExpression>
#include <QAbstractItemView>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>

namespace korvane {

namespace {

// The design system's dialogs are at most 560 pixels wide: the content asks for that.
constexpr int kInviteDialogWidth = 512;

QLabel* inviteLabel(const QString& text, QWidget* parent, std::function<TextStyle(const AppTheme&)> style)
{
    auto* label = new QLabel(text, parent);
    // These labels also carry the invited address, which must not be read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TextStyleBinding::bind(label, std::move(style));
    return label;
}

// Submits the form: the dialog closes with the request only for a usable address.
void submitInvitation(AppDialog* dialog, AppTextField* field, QComboBox* roles)
{
    // The trimmed text is both checked and returned, so the address that passed is the one the
    // caller gets.
    const QString email = field->text().trimmed();
    const QString error = InviteMemberDialog::emailError(email);
    // Set even when there is no error: the empty text removes the message of an earlier attempt.
    field->setErrorText(error);
    if (!error.isEmpty())
        return;
    // show() reads this list by position: the address first, then the role as the integer stored
    // with the combo's item.
    dialog->done(QVariantList { email, roles->currentData() });
}

// Enter on the closed role list submits, as it does in the address field: the form is
// sent from wherever the keyboard is.
class SubmitOnEnter : public QObject {
public:
    // The parent owns the filter; given the combo it watches, it lives exactly as long as that
    // combo.
    SubmitOnEnter(std::function<void()> submit, QObject* parent)
        : QObject(parent)
        , m_submit(std::move(submit))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            auto* combo = qobject_cast<QComboBox*>(watched);
            // With the list open, Enter has to choose the highlighted role, so the event goes on
            // to the normal handling. Key_Enter is the keypad's key.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && combo && !combo->view()->isVisible()) {
                m_submit();
                // Consumes the key press, so the combo does not handle it as well.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_submit;
};

// The link handed to an invitee; without the public pages' address in this build, the
// code alone, which "Rejoindre une organisation" takes as well: a link starting with "/"
// would lead nowhere from an e-mail.
QString invitationText(const QString& publicShareBase, const QString& token)
{
    // The base must be absolute to make a usable link: "/join" has neither scheme nor host, so the
    // invitee gets the code alone.
    const QUrl base(publicShareBase, QUrl::StrictMode);
    if (base.isValid() && !base.scheme().isEmpty() && !base.host().isEmpty())
        return InvitationUrl::forToken(publicShareBase, token);
    return token;
}

} // namespace

// Returns the message to show, or an empty string when the address is acceptable. Expects trimmed
// text: a blank at either end fails the pattern.
QString InviteMemberDialog::emailError(const QString& trimmedEmail)
{
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (trimmedEmail.isEmpty())
        return QStringLiteral("Saisissez l'adresse e-mail de l'invité.");
    if (!shape.match(trimmedEmail).hasMatch())
        return QStringLiteral("Cette adresse e-mail semble incomplète.");
    return {};
}

// Gives the request once the form is submitted with an acceptable address, and none when the
// dialog ends otherwise.
QCoro::Task<std::optional<InviteMemberRequest>> InviteMemberDialog::show(QWidget* context)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("inviteMemberForm"));
    content->setMinimumWidth(kInviteDialogWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* field = new AppTextField(AppTextFieldVariant::Email, content);
    field->setObjectName(QStringLiteral("inviteEmail"));
    field->setLabel(QStringLiteral("Adresse e-mail"));
    field->setHint(QStringLiteral("prenom.nom@exemple.fr"));
    field->setAutofocus(true);
    column->addWidget(field);
    // Room for the field's error line, drawn under it.
    column->addSpacing(10);
    column->addWidget(inviteLabel(QStringLiteral("Rôle attribué"), content,
        [](const AppTheme& theme) { return theme.text().labelLarge; }));
    auto* roles = new QComboBox(content);
    roles->setObjectName(QStringLiteral("inviteRole"));
    // The owner's role is not offered. Each item carries the enum's integer, so the result does
    // not depend on the label or on the position in the list.
    for (const OrgRole role : { OrgRole::admin, OrgRole::member, OrgRole::viewer })
        roles->addItem(orgRoleLabel(role), int(role));
    // Index 1 is the member role in the order above; reordering the list would change the default.
    roles->setCurrentIndex(1);
    column->addWidget(roles);
    column->addWidget(inviteLabel(QStringLiteral("L'invité recevra un lien à usage unique. Il devra se connecter avec "
                                                 "cette même adresse pour rejoindre l'organisation."),
        content, [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant); }));
    // Typing removes the error at once; the address is checked again at the next submission.
    QObject::connect(field, &AppTextField::textChanged, field, [field] { field->setErrorText({}); });

    AppDialog* dialog = AppDialog::open(context, QStringLiteral("Inviter un membre"), content,
        [field, roles](AppDialog* owner) {
            auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
            cancel->setObjectName(QStringLiteral("inviteCancel"));
            QObject::connect(cancel, &AppButton::clicked, owner, [owner] { owner->dismiss(); });
            auto* invite = new AppButton(QStringLiteral("Inviter"), AppButtonVariant::Primary);
            invite->setObjectName(QStringLiteral("inviteSubmit"));
            QObject::connect(invite, &AppButton::clicked, owner, [owner, field, roles] { submitInvitation(owner, field, roles); });
            // The connections use the dialog as their context and so end with it, which matters
            // because they capture the field and the combo as plain pointers.
            QObject::connect(field, &AppTextField::submitted, owner, [owner, field, roles] { submitInvitation(owner, field, roles); });
            roles->installEventFilter(new SubmitOnEnter([owner, field, roles] { submitInvitation(owner, field, roles); }, roles));
            return QList<QWidget*> { cancel, invite };
        });
    const std::optional<QVariant> result = co_await AppDialog::resultOf(dialog);
    // Covers a dialog closed without a result. The type is checked before the list is read by
    // index, since at() requires the positions to exist.
    if (!result || result->typeId() != QMetaType::QVariantList)
        co_return std::nullopt;
    const QVariantList values = result->toList();
    // Turns the integer back into the enum: 1 is admin, 2 member, 3 viewer, so an untouched combo
    // gives 2 and thus member.
    co_return InviteMemberRequest { values.at(0).toString(), OrgRole(values.at(1).toInt()) };
}

// Takes the invitation and the base by value because a coroutine may outlive the caller's
// arguments; references could dangle once it suspends.
QCoro::Task<> InvitationLinkDialog::show(QWidget* context, OrgInvitation invitation, QString publicShareBase)
{
    // Without a token there is nothing to hand over, so no dialog opens and the task ends at once.
    if (!invitation.inviteToken)
        co_return;
    const QString link = invitationText(publicShareBase, *invitation.inviteToken);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("invitationLink"));
    content->setMinimumWidth(kInviteDialogWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The role's label is lowered because it stands inside a sentence: "Membre" becomes "membre".
    column->addWidget(inviteLabel(invitation.invitedEmail + QStringLiteral(" est invité comme ")
            + orgRoleLabel(invitation.role).toLower() + QLatin1Char('.'),
        content, [](const AppTheme& theme) { return theme.text().bodyMedium; }));
    // A link has no blanks to break at: shown whole, wrapped anywhere, and selectable as
    // it is (no marks slipped in to make it wrap).
    auto* box = new QPlainTextEdit(content);
    box->setObjectName(QStringLiteral("invitationLinkText"));
    box->setPlainText(link);
    box->setReadOnly(true);
    box->setWordWrapMode(QTextOption::WrapAnywhere);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The theme is asked of `context` because the content has no parent yet.
    box->setStyleSheet(QStringLiteral("#invitationLinkText { border: 1px solid %1; border-radius: 8px; padding: 6px; }")
                           .arg(AppTheme::of(context).colors().outlineVariant.name()));
    TextStyleBinding::bind(box, [](const AppTheme& theme) { return theme.text().bodyMedium; });
    // Three lines hold the service's links at this width.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * 3 + 24);
    column->addWidget(box);
    column->addWidget(inviteLabel(QStringLiteral("Ce lien ne sera plus affiché. Copiez-le maintenant si vous souhaitez "
                                                 "le transmettre vous-même."),
        content, [](const AppTheme& theme) { return theme.text().bodySmall.withColor(theme.colors().onSurfaceVariant); }));
    AppDialog* dialog = AppDialog::open(context, QStringLiteral("Invitation envoyée"), content,
        [link](AppDialog* owner) {
            auto* copy = new AppButton(QStringLiteral("Copier le lien"), AppButtonVariant::Secondary);
            copy->setObjectName(QStringLiteral("invitationLinkCopy"));
            copy->setLeadingIcon(AppIconGlyph::Link);
            // The lambda keeps its own copy of the string shown in the box, so the copied link is
            // the displayed one. Copying leaves the dialog open.
            QObject::connect(copy, &AppButton::clicked, owner, [link, owner] {
                // A one-time credential: kept out of clipboard histories.
                SecretClipboard::copy(link);
                AppSnackbar::info(owner, QStringLiteral("Lien d'invitation copié."));
            });
            auto* close = new AppButton(QStringLiteral("Fermer"), AppButtonVariant::Primary);
            close->setObjectName(QStringLiteral("invitationLinkClose"));
            QObject::connect(close, &AppButton::clicked, owner, [owner] { owner->done(true); });
            return QList<QWidget*> { copy, close };
        });
    // Waiting here keeps the task unfinished until the dialog closes, so a caller that awaits it
    // resumes afterwards. How it was closed makes no difference.
    const std::optional<QVariant> closed = co_await AppDialog::resultOf(dialog);
    Q_UNUSED(closed);
}

} // namespace korvane
