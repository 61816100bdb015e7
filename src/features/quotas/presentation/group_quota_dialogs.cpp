/*
 * Shows two dialogs as coroutines that suspend until the dialog ends, then turn its QVariant
 * result into a typed value, or into nothing. For a creation the form is built first,
 * AppDialog::open adds the buttons around it, and bind links the two and starts loading the
 * groups. From then on the face on display decides what is possible: "Créer" and submit work only
 * on the form face, with a group chosen. The edit dialog has nothing to load, so it opens ready on
 * the current quota. Both parse the typed size with quotaSizeInBytes and stay open when it is
 * refused.
 */
#include "features/quotas/presentation/group_quota_dialogs.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/feedback/progress_ring.h"
#include "features/groups/domain/group_repository.h"
#include "features/groups/domain/org_group.h"
#include "features/quotas/domain/quota_units.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariant>

namespace korvane {

namespace {

// Minimum content width of both dialogs, the edit one included despite the name.
constexpr int kGroupQuotaCreateWidth = 420;

// The create dialog's content: the four faces (loading, error, no group, form) and the
// "Créer" button it enables.
class GroupQuotaCreateForm : public QWidget {
public:
    // Builds the faces and loads nothing: the dialog and its buttons do not exist yet, so the
    // first load waits for bind.
    GroupQuotaCreateForm(GroupQuotaCreateDialog::Sources sources, QSet<QString> excluded)
        : m_sources(std::move(sources))
        , m_excluded(std::move(excluded))
    {
        setObjectName(QStringLiteral("groupQuotaCreateForm"));
        setMinimumWidth(kGroupQuotaCreateWidth);
        m_faces = new QStackedLayout(this);
        m_loading = new QWidget(this);
        auto* loadingLayout = new QVBoxLayout(m_loading);
        loadingLayout->addWidget(new ProgressRing(28, m_loading), 0, Qt::AlignCenter);
        m_error = new QWidget(this);
        auto* errorLayout = new QVBoxLayout(m_error);
        m_errorText = new QLabel(m_error);
        m_errorText->setObjectName(QStringLiteral("groupQuotaCreateError"));
        m_errorText->setTextFormat(Qt::PlainText);
        m_retry = new AppButton(QStringLiteral("Réessayer"), AppButtonVariant::Text, m_error);
        m_retry->setObjectName(QStringLiteral("groupQuotaCreateRetry"));
        connect(m_retry, &AppButton::clicked, this, [this] { reload(); });
        errorLayout->addWidget(m_errorText);
        errorLayout->addWidget(m_retry, 0, Qt::AlignLeft);
        m_none = new QLabel(
            QStringLiteral("Aucun groupe disponible : tous les groupes ont déjà un quota, ou l'organisation n'a pas encore de groupe."),
            this);
        m_none->setObjectName(QStringLiteral("groupQuotaCreateNone"));
        m_none->setWordWrap(true);
        m_form = new QWidget(this);
        auto* column = new QVBoxLayout(m_form);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new QLabel(QStringLiteral("Groupe"), m_form));
        m_group = new QComboBox(m_form);
        m_group->setObjectName(QStringLiteral("groupQuotaCreateGroup"));
        column->addWidget(m_group);
        auto* sizeRow = new QHBoxLayout;
        m_size = new AppTextField(AppTextFieldVariant::Text, m_form);
        m_size->setObjectName(QStringLiteral("groupQuotaCreateSize"));
        m_size->setLabel(QStringLiteral("Limite de stockage"));
        m_unit = new QComboBox(m_form);
        m_unit->setObjectName(QStringLiteral("groupQuotaCreateUnit"));
        // The item data is the unit's size in bytes, which submit hands to quotaSizeInBytes; the
        // label is for display alone.
        m_unit->addItem(QStringLiteral("Mo"), kQuotaMo);
        m_unit->addItem(QStringLiteral("Go"), kQuotaGo);
        // Index 1 is "Go" through the order of the two addItem calls above; a unit inserted before
        // it would change the default.
        m_unit->setCurrentIndex(1);
        sizeRow->addWidget(m_size, 1);
        sizeRow->addWidget(m_unit, 0, Qt::AlignTop);
        column->addLayout(sizeRow);
        // The message set by submit goes away at the next edit, so it does not linger beside a
        // size being corrected.
        connect(m_size, &AppTextField::textChanged, this, [this] { m_size->setErrorText({}); });
        for (QWidget* face : { m_loading, m_error, static_cast<QWidget*>(m_none), m_form })
            m_faces->addWidget(face);
    }

    // Must run once, after AppDialog::open has produced the dialog and the button. Both pointers
    // are set before reload, which disables "Créer" for the duration of the load. A second call
    // would connect the signals twice.
    void bind(AppDialog* dialog, AppButton* create)
    {
        m_dialog = dialog;
        m_create = create;
        connect(m_size, &AppTextField::submitted, this, [this] { submit(); });
        connect(m_group, &QComboBox::currentIndexChanged, this, [this] { refreshCreate(); });
        reload();
    }

    // Ends the dialog with the chosen group and size, or leaves it open. Reached from the "Créer"
    // button and from the text field's submitted signal.
    void submit()
    {
        // The text field can submit while "Créer" is disabled, so the conditions of refreshCreate
        // are tested again here. Without them, a submission with no group chosen would return an
        // empty group id.
        if (!m_dialog || m_group->currentIndex() < 0 || m_faces->currentWidget() != m_form)
            return;
        // "5" with "Go" selected asks for five times kQuotaGo bytes; "0" or "abc" gives no value,
        // and the dialog stays open with the message below.
        const std::optional<qint64> bytes = quotaSizeInBytes(m_size->text(), m_unit->currentData().toLongLong());
        if (!bytes) {
            m_size->setErrorText(QStringLiteral("Saisissez un nombre entier positif."));
            return;
        }
        // The order is a contract with GroupQuotaCreateDialog::show, which reads the id at 0, the
        // name at 1 and the bytes at 2.
        m_dialog->done(QVariantList { m_group->currentData().toString(), m_group->currentText(), *bytes });
    }

private:
    // Call it after each change of face: switching faces does not emit the combo box's
    // currentIndexChanged, so the button would keep its former state.
    void refreshCreate()
    {
        if (m_create)
            m_create->setEnabled(m_faces->currentWidget() == m_form && m_group->currentIndex() >= 0);
    }

    // Serves both the first load and "Réessayer". Showing the loading face hides the retry button,
    // so it cannot be clicked again while the load runs.
    void reload()
    {
        m_faces->setCurrentWidget(m_loading);
        refreshCreate();
        // The load runs detached and reports through applyChoices. It gets a QPointer because
        // closing the dialog may destroy the form before the answer arrives.
        fireAndForget(loadGroupChoices(QPointer<GroupQuotaCreateForm>(this), m_sources, m_excluded), QStringLiteral("group quota choices"));
    }

    // Static, with its arguments taken by value, so that nothing after a co_await reads a form
    // that may be gone. The copied Sources still holds a reference to the repository, which must
    // therefore outlive the load.
    static QCoro::Task<> loadGroupChoices(
        QPointer<GroupQuotaCreateForm> form, GroupQuotaCreateDialog::Sources sources, QSet<QString> excluded)
    {
        std::optional<QList<OrgGroup>> offered;
        QString failure;
        try {
            // Asked again at each load, so a retry follows a change of active organization.
            const std::optional<QString> organization = co_await sources.activeOrganizationId();
            if (!organization || organization->isEmpty()) {
                failure = QStringLiteral("Aucune organisation active.");
            } else {
                const QList<OrgGroup> groups = co_await sources.groups.listGroups(*organization);
                QList<OrgGroup> kept;
                for (const OrgGroup& group : groups) {
                    // Groups that already have a quota are left out here. With groups A, B and C
                    // and B excluded, the form offers A and C; if all are excluded, the list is
                    // empty without being a failure.
                    if (!excluded.contains(group.id))
                        kept.append(group);
                }
                offered = kept;
            }
        } catch (...) {
            // Whatever either request throws ends as this message on the error face, so the user
            // can retry instead of facing an endless loading ring.
            failure = QStringLiteral("Impossible de charger les groupes.");
        }
        // The only access to the form, made after the last suspension point. If the form was
        // destroyed meanwhile, the answer is dropped.
        if (form)
            form->applyChoices(offered.value_or(QList<OrgGroup>()), failure);
    }

    // Leaves the loading face for one of the other three. A failure is tested before the list,
    // since it comes with an empty list too and would otherwise read as "no group available".
    void applyChoices(const QList<OrgGroup>& groups, const QString& failure)
    {
        m_group->clear();
        for (const OrgGroup& group : groups)
            m_group->addItem(group.name, group.id);
        // QComboBox selects the first item added to an empty box. Clearing that selection makes
        // the user choose a group, and keeps "Créer" disabled until then.
        m_group->setCurrentIndex(-1);
        if (!failure.isEmpty()) {
            m_errorText->setText(failure);
            m_faces->setCurrentWidget(m_error);
        } else {
            m_faces->setCurrentWidget(groups.isEmpty() ? static_cast<QWidget*>(m_none) : m_form);
        }
        // Comes after the change of face: the index signals emitted while the box was filled still
        // saw the loading face.
        refreshCreate();
        takeFocusFromTheActions();
    }

    // The dialog opened on "Annuler" while the groups loaded: once they are there the
    // keys start on the group to choose, or on "Réessayer" after a failure; a focus the
    // user already moved into the form stays where it is.
    void takeFocusFromTheActions()
    {
        if (!m_dialog)
            return;
        // A null focus widget, the dialog itself or one of its action buttons lets the focus move;
        // a widget elsewhere keeps it. On the "no group" face neither branch below applies, so the
        // focus stays put.
        QWidget* focused = QApplication::focusWidget();
        if (focused && focused != m_dialog.data() && !m_dialog->actions().contains(focused))
            return;
        if (m_faces->currentWidget() == m_form)
            m_group->setFocus(Qt::OtherFocusReason);
        else if (m_faces->currentWidget() == m_error)
            m_retry->setFocus(Qt::OtherFocusReason);
    }

    // Kept after the first load because each retry passes a fresh copy to the coroutine.
    GroupQuotaCreateDialog::Sources m_sources;
    QSet<QString> m_excluded;
    // Null until bind, and null again once the dialog is destroyed; submit and
    // takeFocusFromTheActions then do nothing.
    QPointer<AppDialog> m_dialog;
    QPointer<AppButton> m_create;
    QStackedLayout* m_faces = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorText = nullptr;
    AppButton* m_retry = nullptr;
    QLabel* m_none = nullptr;
    QWidget* m_form = nullptr;
    QComboBox* m_group = nullptr;
    AppTextField* m_size = nullptr;
    QComboBox* m_unit = nullptr;
};

// An invalid size (not a whole number above 0, or too large for the byte count) is
// ignored: the dialog stays open, without a message.
void submitGroupQuotaEdit(AppDialog* dialog, AppTextField* size)
{
    if (const std::optional<qint64> bytes = quotaSizeInBytes(size->text(), kQuotaGo))
        dialog->done(*bytes);
}

} // namespace

// Opens the dialog around a new form and waits for its end. The group name is returned with the
// id, so the caller can display it without another lookup.
QCoro::Task<std::optional<GroupQuotaCreateResult>> GroupQuotaCreateDialog::show(
    QWidget* context, Sources sources, QSet<QString> excludedGroupIds)
{
    auto* form = new GroupQuotaCreateForm(std::move(sources), std::move(excludedGroupIds));
    AppButton* create = nullptr;
    // The builder fills the local "create" by reference, and bind reads it just below, so this
    // relies on open running the builder before it returns.
    AppDialog* dialog = AppDialog::open(context, QStringLiteral("Définir un quota"), form, [form, &create](AppDialog* owner) {
        auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
        cancel->setObjectName(QStringLiteral("groupQuotaCreateCancel"));
        QObject::connect(cancel, &AppButton::clicked, owner, [owner] { owner->dismiss(); });
        create = new AppButton(QStringLiteral("Créer"), AppButtonVariant::Primary);
        create->setObjectName(QStringLiteral("groupQuotaCreateSubmit"));
        QObject::connect(create, &AppButton::clicked, form, [form] { form->submit(); });
        return QList<QWidget*> { cancel, create };
    });
    form->bind(dialog, create);
    const std::optional<QVariant> result = co_await AppDialog::resultOf(dialog);
    // Anything but the list built by submit counts as a cancellation, which also protects the
    // reads by position that follow.
    if (!result || result->typeId() != QMetaType::QVariantList)
        co_return std::nullopt;
    const QVariantList values = result->toList();
    co_return GroupQuotaCreateResult { values.at(0).toString(), values.at(1).toString(), values.at(2).toLongLong() };
}

// Works in Go alone, so the field needs no unit choice and the suffix label is fixed. The result
// goes back in bytes, like the quota received.
QCoro::Task<std::optional<qint64>> GroupQuotaEditDialog::show(QWidget* context, QString groupName, qint64 quotaBytes)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("groupQuotaEditForm"));
    content->setMinimumWidth(kGroupQuotaCreateWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    auto* size = new AppTextField(AppTextFieldVariant::Text, content);
    size->setObjectName(QStringLiteral("groupQuotaEditSize"));
    size->setLabel(QStringLiteral("Quota (Go)"));
    // Integer division: the field shows whole Go, the remainder dropped.
    size->setText(QString::number(quotaBytes / kQuotaGo));
    size->setAutofocus(true);
    row->addWidget(size, 1);
    auto* suffix = new QLabel(QStringLiteral("Go"), content);
    suffix->setObjectName(QStringLiteral("groupQuotaEditSuffix"));
    row->addWidget(suffix, 0, Qt::AlignVCenter);
    column->addLayout(row);
    AppDialog* dialog
        = AppDialog::open(context, QStringLiteral("Quota — ") + groupName, content, [size](AppDialog* owner) {
              auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
              cancel->setObjectName(QStringLiteral("groupQuotaEditCancel"));
              QObject::connect(cancel, &AppButton::clicked, owner, [owner] { owner->dismiss(); });
              auto* save = new AppButton(QStringLiteral("Sauvegarder"), AppButtonVariant::Primary);
              save->setObjectName(QStringLiteral("groupQuotaEditSave"));
              QObject::connect(save, &AppButton::clicked, owner, [owner, size] { submitGroupQuotaEdit(owner, size); });
              // Submitting from the field takes the same path as "Sauvegarder". With the dialog as
              // context object, Qt drops both connections when it is destroyed.
              QObject::connect(
                  size, &AppTextField::submitted, owner, [owner, size] { submitGroupQuotaEdit(owner, size); });
              return QList<QWidget*> { cancel, save };
          });
    const std::optional<QVariant> result = co_await AppDialog::resultOf(dialog);
    // The byte count is expected as a single number here, not as the list the create dialog
    // returns.
    if (!result || !result->canConvert<qint64>())
        co_return std::nullopt;
    co_return result->toLongLong();
}

} // namespace korvane
