/*
 * Lists the user's organizations asynchronously and turns the answer into buttons, a note, or a
 * note with a retry. Both load() and open() are coroutines started through fireAndForget(), so
 * this widget may be destroyed while they wait; each takes a lifetime watch first and checks it
 * before touching a member again. m_shown holds every widget of the current answer and m_buttons
 * the organization buttons among them. A successful open() ends in switched().
 */
#include "design_system/feedback/organization_switch_offer.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/text_label.h"
#include "design_system/toast/app_snackbar.h"

#include <QVBoxLayout>
#include <exception>
#include <utility>

namespace korvane {

OrganizationSwitchOffer::OrganizationSwitchOffer(OrganizationSwitch organizationSwitch, QWidget* parent)
    : QWidget(parent)
    , m_switch(std::move(organizationSwitch))
{
    setObjectName(QStringLiteral("organizationSwitchOffer"));
    // Its note wraps across the empty state's column; its buttons centre themselves.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    // An empty OrganizationSwitch starts no load, and the widget stays blank.
    if (m_switch)
        fireAndForget(load(), QStringLiteral("organisations de l'utilisateur"));
}

QCoro::Task<> OrganizationSwitchOffer::load()
{
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    // Runs before the wait, so an old note or retry button is gone while the new list is on its
    // way.
    clear();
    QList<OrganizationWorkspace> workspaces;
    bool listed = true;
    try {
        QCoro::Task<QList<OrganizationWorkspace>> listing = m_switch.organizations();
        workspaces = co_await std::move(listing);
    } catch (const std::exception&) {
        // Recorded separately from an empty list: a failure offers a retry, while an empty list
        // explains how to join.
        listed = false;
    }
    // Up to here only locals of the coroutine were used after the wait. Everything below uses this
    // widget, so the check cannot move down.
    if (!alive)
        co_return;
    // "Sélectionnez-en une" above means nothing to someone who has none to select, or
    // whose list did not come: say what is possible then.
    if (!listed) {
        addNote(QStringLiteral("Impossible de charger vos organisations pour le moment."));
        auto* retry = new AppButton(QStringLiteral("Réessayer"), AppButtonVariant::Text, this);
        retry->setObjectName(QStringLiteral("organizationSwitchRetry"));
        retry->setLeadingIcon(AppIconGlyph::Refresh);
        // A retry goes through load() again, whose clear() hides this very button during its own
        // click.
        connect(retry, &AppButton::clicked, this,
            [this] { fireAndForget(load(), QStringLiteral("organisations de l'utilisateur")); });
        m_column->addWidget(retry, 0, Qt::AlignHCenter);
        m_shown.append(retry);
        co_return;
    }
    if (workspaces.isEmpty()) {
        addNote(QStringLiteral("Vous ne faites partie d'aucune organisation pour l'instant. Pour en rejoindre une, "
                               "demandez une invitation à son administrateur, puis ouvrez le lien reçu par e-mail "
                               "(Réglages, « Rejoindre une organisation »)."));
        co_return;
    }
    for (const OrganizationWorkspace& workspace : std::as_const(workspaces)) {
        // The name is the service's: AppButton shows it as plain text.
        auto* button = new AppButton(QStringLiteral("Ouvrir « %1 »").arg(workspace.name), AppButtonVariant::Primary, this);
        button->setObjectName(QStringLiteral("organizationSwitchButton"));
        button->setLeadingIcon(AppIconGlyph::Business);
        // The workspace is captured by value, because the list it comes from ends with this
        // coroutine while the button lives on.
        connect(button, &AppButton::clicked, this,
            [this, workspace] { fireAndForget(open(workspace), QStringLiteral("ouverture d'une organisation")); });
        m_column->addWidget(button, 0, Qt::AlignHCenter);
        m_buttons.append(button);
        m_shown.append(button);
    }
}

void OrganizationSwitchOffer::clear()
{
    // The retry may be the widget that asked: it goes once its click is over.
    for (QWidget* shown : std::as_const(m_shown)) {
        // Hiding takes effect now, whereas deleteLater() waits for the event loop.
        shown->hide();
        shown->deleteLater();
    }
    m_shown.clear();
    // Its entries are also in m_shown and are already due for deletion; keeping them would leave
    // dangling pointers for open().
    m_buttons.clear();
}

void OrganizationSwitchOffer::addNote(const QString& text)
{
    auto* note = TextLabel::paragraph(text, TextLevel::bodyMedium, TextTone::variant, this);
    note->setObjectName(QStringLiteral("organizationSwitchNote"));
    note->setAlignment(Qt::AlignHCenter);
    m_column->addWidget(note);
    m_shown.append(note);
}

// Taken by value, so the coroutine keeps its own copy for the error message even if the clicked
// button is gone by then.
QCoro::Task<> OrganizationSwitchOffer::open(OrganizationWorkspace workspace)
{
    const LifetimeGuard::Watch alive = m_lifetime.watch();
    // All buttons are disabled, not just the clicked one, so no second switch can be started from
    // here while this one is pending.
    for (QWidget* button : std::as_const(m_buttons))
        button->setEnabled(false);
    bool opened = false;
    try {
        QCoro::Task<bool> opening = m_switch.open(workspace.driveId);
        opened = co_await std::move(opening);
    } catch (const std::exception&) {
        // An exception is treated like an answer of false: both end in the same message.
        opened = false;
    }
    if (!alive)
        co_return;
    // Enabled again on success as well as on failure, so the offer stays usable if it remains on
    // screen.
    for (QWidget* button : std::as_const(m_buttons))
        button->setEnabled(true);
    if (!opened) {
        AppSnackbar::error(this, QStringLiteral("Impossible d'ouvrir l'organisation « %1 ».").arg(workspace.name));
        co_return;
    }
    // Emitted last, so nothing here touches the widget after its listeners have run.
    Q_EMIT switched();
}

} // namespace korvane

#include "moc_organization_switch_offer.cpp"
