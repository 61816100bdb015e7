/*
 * Shows the profile held by ProfileCubit as an editable form, or a progress ring or an error view
 * while there is no profile to edit. Each state change passes through render, which picks the
 * card's body and refills the fields only when the form is new or the profile differs. Edits stay
 * in the widgets: refreshForm compares them with m_filledFrom to switch the buttons, revert
 * restores that copy, and save sends the trimmed texts to the cubit. The field and button pointers
 * are null whenever the form is not shown, and several methods rely on that.
 */
#include "features/security/presentation/profile_section.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/app_error_state_view.h"
#include "error_views/show_error_snackbar.h"
#include "features/security/application/profile_cubit.h"
#include "features/security/domain/avatar_url_rule.h"
#include "features/security/presentation/security_section_card.h"
#include "features/security/presentation/security_table_row.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korvane {

namespace {

QString textOrEmpty(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

QWidget* centredProgress(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 32, 0, 32);
    layout->addWidget(new ProgressRing(28, holder), 0, Qt::AlignCenter);
    return holder;
}

} // namespace

// Starting m_shown at ProfileInitial means the first render finds no earlier loaded profile, so a
// cubit that is already loaded still gets a form built and filled.
ProfileSection::ProfileSection(ProfileCubit& cubit, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_shown(ProfileInitial {})
{
    setObjectName(QStringLiteral("profileSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_card = new SecuritySectionCard(AppIconGlyph::Badge, QStringLiteral("Profil"),
        QStringLiteral("Informations affichées à vos collaborateurs"), this);
    layout->addWidget(m_card);

    m_refresh = AppButton::iconButton(AppIconGlyph::Refresh, QStringLiteral("Recharger le profil"));
    m_refresh->setObjectName(QStringLiteral("profileRefreshButton"));
    connect(m_refresh, &QAbstractButton::clicked, this,
        [this] { fireAndForget(m_cubit.load(), QStringLiteral("chargement du profil")); });
    m_card->setTrailing(m_refresh);

    connect(&m_cubit, &StateHolderBase::stateChanged, this, &ProfileSection::render);
    render();
}

void ProfileSection::render()
{
    const ProfileState& state = m_cubit.state();
    // Keeps the state of the last render, because the cubit offers only the current one and the
    // code below needs both to tell a new profile from a mere change of saving.
    const ProfileState previous = std::exchange(m_shown, state);
    m_refresh->setVisible(!std::holds_alternative<ProfileLoading>(state));

    if (const auto* loaded = std::get_if<ProfileLoaded>(&state)) {
        const auto* before = std::get_if<ProfileLoaded>(&previous);
        // The five field pointers are set and cleared together, so Locale stands for them all.
        // When this is false, before is not null, which makes reading before->profile below valid.
        // Passing through loading or an error makes the body fresh, so text typed before a reload
        // is replaced by the loaded profile.
        const bool freshBody = !before || !m_fields[Locale];
        if (freshBody)
            m_card->setBody(buildForm());
        // A change of `saving` alone refills nothing: text typed during a save stays.
        if (freshBody || before->profile != loaded->profile)
            fill(loaded->profile);
        // Needed even when nothing was refilled, since a change of saving alone must still switch
        // the fields and buttons.
        refreshForm();
        return;
    }

    // The form is about to leave the card, so its pointers are dropped first. The null checks in
    // isDirty, refreshForm and revert then make those methods do nothing until a new form is
    // built.
    m_fields.fill(nullptr);
    m_cancel = m_save = nullptr;
    if (const auto* error = std::get_if<ProfileError>(&state)) {
        auto* view = new AppErrorStateView(error->failure);
        view->setObjectName(QStringLiteral("profileError"));
        view->setRetryOffered(true);
        connect(view, &AppErrorStateView::retryRequested, this,
            [this] { fireAndForget(m_cubit.load(), QStringLiteral("chargement du profil")); });
        m_card->setBody(view);
        return;
    }
    // The initial state also lands here, so the ring shows before loading has begun.
    m_card->setBody(centredProgress(nullptr));
}

QWidget* ProfileSection::buildForm()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("profileForm"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    struct FieldSpec {
        const char* objectName;
        QString label;
        QString hint;
        QString help;
        AppIconGlyph icon;
        int maxLength;
    };
    // Entries must stand in the order of the Field enum: entry i becomes m_fields[i], so swapping
    // two rows here would make fill and save put values under the wrong labels.
    const std::array<FieldSpec, FieldCount> specs { {
        { "localeField", QStringLiteral("Langue préférée"), QStringLiteral("fr"),
            QStringLiteral("Code de langue, par exemple « fr » ou « en »."), AppIconGlyph::Translate, 16 },
        { "timezoneField", QStringLiteral("Fuseau horaire"), QStringLiteral("Europe/Paris"), QString(),
            AppIconGlyph::Schedule, 64 },
        { "phoneField", QStringLiteral("Téléphone"), QStringLiteral("+33 6 12 34 56 78"), QString(),
            AppIconGlyph::Phone, 32 },
        { "avatarUrlField", QStringLiteral("URL de l'avatar"), QStringLiteral("https://..."), QString(),
            AppIconGlyph::Image, 512 },
        { "bioField", QStringLiteral("Biographie"), QString(), QString(), AppIconGlyph::None, 2000 },
    } };
    for (int i = 0; i < FieldCount; ++i) {
        const FieldSpec& spec = specs[size_t(i)];
        auto* field = new AppTextField(i == Bio ? AppTextFieldVariant::Multiline : AppTextFieldVariant::Text, form);
        field->setObjectName(QLatin1String(spec.objectName));
        field->setLabel(spec.label);
        if (!spec.hint.isEmpty())
            field->setHint(spec.hint);
        if (!spec.help.isEmpty())
            field->setHelpText(spec.help);
        field->setPrefixIcon(spec.icon);
        field->setMaxLength(spec.maxLength);
        // Editing the avatar URL removes the refusal that save may have put under it. Changes that
        // come before the buttons exist are harmless, because refreshForm returns while m_save is
        // null.
        connect(field, &AppTextField::textChanged, this, [this, field] {
            if (field == m_fields[AvatarUrl])
                field->setErrorText(QString());
            refreshForm();
        });
        m_fields[size_t(i)] = field;
        column->addWidget(field);
    }

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    m_cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text, form);
    m_cancel->setObjectName(QStringLiteral("profileCancelButton"));
    connect(m_cancel, &AppButton::clicked, this, &ProfileSection::revert);
    m_save = new AppButton(QStringLiteral("Enregistrer"), AppButtonVariant::Primary, form);
    m_save->setObjectName(QStringLiteral("profileSaveButton"));
    connect(m_save, &AppButton::clicked, this, &ProfileSection::save);
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);

    auto* row = new SecurityTableRow(form);
    row->setObjectName(QStringLiteral("profileFormRow"));
    return row;
}

// The copy is stored before the texts are set, because each change runs refreshForm, which
// compares with it; after the last field all are equal and both buttons go off. When called from
// revert, the argument is the value inside m_filledFrom itself, so resetting that optional first
// would destroy the profile before it is read.
void ProfileSection::fill(const UserProfileInfo& profile)
{
    m_filledFrom = profile;
    m_fields[Locale]->setText(textOrEmpty(profile.locale));
    m_fields[Timezone]->setText(textOrEmpty(profile.timezone));
    m_fields[Phone]->setText(textOrEmpty(profile.phone));
    m_fields[AvatarUrl]->setText(textOrEmpty(profile.avatarUrl));
    m_fields[Bio]->setText(textOrEmpty(profile.bio));
}

// Compares the raw texts, with a missing value equal to an empty one. A field filled with "fr" and
// changed to "fr " therefore counts as edited, although save would send "fr".
bool ProfileSection::isDirty() const
{
    if (!m_filledFrom || !m_fields[Locale])
        return false;
    const UserProfileInfo& remembered = *m_filledFrom;
    return m_fields[Locale]->text() != textOrEmpty(remembered.locale)
        || m_fields[Timezone]->text() != textOrEmpty(remembered.timezone)
        || m_fields[Phone]->text() != textOrEmpty(remembered.phone)
        || m_fields[AvatarUrl]->text() != textOrEmpty(remembered.avatarUrl)
        || m_fields[Bio]->text() != textOrEmpty(remembered.bio);
}

void ProfileSection::refreshForm()
{
    const auto* loaded = m_cubit.as<ProfileLoaded>();
    if (!loaded || !m_save)
        return;
    const bool saving = loaded->saving;
    for (AppTextField* field : m_fields)
        field->setEnabled(!saving);
    const bool dirty = isDirty();
    m_cancel->setEnabled(dirty && !saving);
    m_save->setEnabled(dirty && !saving);
    m_save->setLoading(saving);
}

void ProfileSection::revert()
{
    if (m_filledFrom && m_fields[Locale])
        fill(*m_filledFrom);
}

// The URL is checked after trimming, in the same form in which it is sent. A refusal is shown
// under the field and nothing is sent, not even the other four values.
void ProfileSection::save()
{
    const QString avatarUrl = m_fields[AvatarUrl]->text().trimmed();
    if (const std::optional<QString> refused = AvatarUrlRule::check(avatarUrl)) {
        m_fields[AvatarUrl]->setErrorText(*refused);
        return;
    }
    // The argument order differs from the Field enum: avatar URL, biography, locale, phone, time
    // zone. All five are strings, so the compiler would not notice two of them swapped.
    fireAndForget(m_cubit.save(avatarUrl, m_fields[Bio]->text().trimmed(), m_fields[Locale]->text().trimmed(),
                      m_fields[Phone]->text().trimmed(), m_fields[Timezone]->text().trimmed()),
        QStringLiteral("enregistrement du profil"), this, [this](std::optional<Failure> failure) { onSaved(failure); });
}

// Only reports the outcome; the fields and buttons are updated separately, through render, when
// the cubit's state changes.
void ProfileSection::onSaved(const std::optional<Failure>& failure)
{
    if (failure)
        showErrorSnackbar(this, *failure);
    else
        AppSnackbar::success(this, QStringLiteral("Profil enregistré."));
}

} // namespace korvane

#include "moc_profile_section.cpp"
