/*
 * Shows the tenant administration as a list of sections and opens one section at a time over that
 * list, or shows a refusal when the session is not that of a tenant administrator. The constructor
 * makes that choice once and keeps either page in m_console. A click on a row goes to open(),
 * which makes the section's page and hands it a callback into back(); the back keys reach the same
 * back() through goBack(). m_pushed is set only while a section is open, and m_opener remembers
 * the row to focus afterwards. The arrow keys are handled in an event filter over m_rows.
 */
#include "features/admin/presentation/admin_home_page.h"

#include "auth_session/auth_cubit.h"
#include "design_system/controls/app_list_tile.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/navigation/back_keys.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "l10n/app_l10n.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

struct AdminRow {
    AdminSection section;
    AppIconGlyph icon;
    QString title;
    QString subtitle;
};

// The order here is the order on screen and also the order the arrow keys follow, because
// console() adds the tiles and fills m_rows in one pass over this list.
QList<AdminRow> adminRows(bool french)
{
    return {
        { AdminSection::antivirus, AppIconGlyph::Shield, QStringLiteral("Antivirus"),
            QStringLiteral("Metriques + items en quarantaine") },
        { AdminSection::dlpRules, AppIconGlyph::Checklist, QStringLiteral("Regles DLP"),
            QStringLiteral("Liste des règles de détection de fuite de données") },
        { AdminSection::dlpFindings, AppIconGlyph::WarningAmber, QStringLiteral("Findings DLP"),
            QStringLiteral("Detections recentes + classement par severite") },
        { AdminSection::watermark, AppIconGlyph::Badge, QStringLiteral("Watermark"),
            QStringLiteral("Paramètres de filigrane PDF") },
        { AdminSection::groups, AppIconGlyph::Group, QStringLiteral("Groupes"),
            QStringLiteral("Créer, modifier, supprimer ; ajouter/retirer des membres") },
        { AdminSection::organization, AppIconGlyph::Business, QStringLiteral("Organisation"),
            QStringLiteral("Membres, roles et invitations en cours") },
        { AdminSection::groupQuotas, AppIconGlyph::Storage, QStringLiteral("Quotas par groupe"),
            QStringLiteral("Allocation de stockage par groupe Keycloak") },
        { AdminSection::organizationQuota, AppIconGlyph::Storage,
            french ? QStringLiteral("Stockage de l'organisation") : QStringLiteral("Organization storage"),
            french ? QStringLiteral("Quota attribué par l'offre + répartition du stockage")
                   : QStringLiteral("Quota assigned by your plan + storage breakdown") },
        { AdminSection::sharingPolicies, AppIconGlyph::Share,
            french ? QStringLiteral("Politiques de partage") : QStringLiteral("Sharing policies"),
            french ? QStringLiteral("Règles des liens publics et du repartage")
                   : QStringLiteral("Public link and resharing rules") },
        { AdminSection::webhooks, AppIconGlyph::Link, QStringLiteral("Webhooks"),
            QStringLiteral("Souscriptions aux événements + livraisons + test") },
    };
}

} // namespace

AdminHomePage::AdminHomePage(AdminHomeDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("adminHomePage"));
    m_stack = new QStackedLayout(this);
    // A session in another state gives null here and ends in the same refusal as a signed-in user
    // who is not a tenant administrator.
    const auto* authenticated = m_deps.session.as<Authenticated>();
    const bool admitted = authenticated && authenticated->user.isTenantAdmin();
    m_console = admitted ? console() : refusal();
    m_stack->addWidget(m_console);
    // The back keys leave an open section as its back arrow does, also with the focus on
    // the console itself (where it goes when a section opens).
    BackKeys::attach(this, [this] { return goBack(); });
}

QWidget* AdminHomePage::refusal()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("adminRefusal"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The bar is told whether a back callback exists, and the handler below tests it again, since
    // calling an empty std::function would throw.
    auto* bar = new CollaborationTopBar(QStringLiteral("Administration"), bool(m_deps.onBack), page);
    connect(bar, &CollaborationTopBar::backRequested, this, [this] {
        if (m_deps.onBack)
            m_deps.onBack();
    });
    column->addWidget(bar);
    column->addWidget(new EmptyState(AppIconGlyph::Shield, QStringLiteral("Accès refusé"),
                          QStringLiteral("Cette console est reservee aux administrateurs tenant."), nullptr, page),
        1);
    return page;
}

// Builds the list page and, as a side effect, fills m_rows. Each tile carries its section as an
// int property, which open() later uses to find the row that belongs to the section.
QWidget* AdminHomePage::console()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("adminConsole"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new CollaborationTopBar(QStringLiteral("Administration tenant"), bool(m_deps.onBack), page);
    connect(bar, &CollaborationTopBar::backRequested, this, [this] {
        if (m_deps.onBack)
            m_deps.onBack();
    });
    column->addWidget(bar);
    auto* scroll = new QScrollArea(page);
    // Tab goes from row to row, not to an invisible stop around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The list takes the width of the viewport, so the rows stretch with the window and only the
    // height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("adminSections"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(16, 8, 16, 16);
    rows->setSpacing(2);
    const bool french = AppL10n::of(this).isFrench();
    for (const AdminRow& row : adminRows(french)) {
        // A section whose page is not built yet is not offered.
        if (!m_deps.pages.value(row.section))
            continue;
        auto* tile = new AppListTile(row.title, AppListTileVariant::WithSubtitle, list);
        tile->setObjectName(QStringLiteral("adminSection"));
        // Stored as an int so that open() can compare it with toInt(); both sides must keep the
        // same conversion.
        tile->setProperty("section", int(row.section));
        tile->setLeadingIcon(row.icon);
        tile->setSubtitle(row.subtitle);
        tile->setInteractive(true);
        // Copied out of the row because the list from adminRows() is a temporary that ends with
        // the loop, while the click handler lives as long as the tile.
        const AdminSection section = row.section;
        connect(tile, &AppListTile::clicked, this, [this, section] { open(section); });
        // Key presses on a tile pass through eventFilter() first, which is how Up, Down, Home and
        // End move between rows.
        tile->installEventFilter(this);
        m_rows.append(tile);
        rows->addWidget(tile);
    }
    // Takes the spare height, so a short list stays packed at the top instead of spreading out.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return page;
}

// Does nothing for a section without a factory, or while another section is already showing, so
// two pages are never stacked and m_pushed always names the one to remove.
void AdminHomePage::open(AdminSection section)
{
    const AdminPageFactory make = m_deps.pages.value(section);
    if (!make || m_stack->currentWidget() != m_console)
        return;
    // Cleared first so that a section without a row does not inherit the opener of an earlier
    // visit.
    m_opener = nullptr;
    for (QWidget* row : std::as_const(m_rows)) {
        if (row->property("section").toInt() == int(section))
            m_opener = row;
    }
    // The factory must return a page, as the result is used at once without a null check. The
    // callback goes to back(), which does nothing once the page has been closed, so a late second
    // call is harmless.
    m_pushed = make([this] { back(); });
    // Reparenting sends the page a ParentChange event, from which a page made without a parent can
    // pick up the language of its new surroundings.
    m_pushed->setParent(this);
    m_stack->addWidget(m_pushed);
    m_stack->setCurrentWidget(m_pushed);
    // The row that opened the section is hidden now: the keys go to the console, whose
    // back keys leave the section.
    setFocus(Qt::OtherFocusReason);
}

// The result tells the caller whether the key was used: true after closing a section, false when
// the list or the refusal is showing.
bool AdminHomePage::goBack()
{
    if (!m_pushed)
        return false;
    back();
    return true;
}

void AdminHomePage::back()
{
    if (!m_pushed)
        return;
    // The console is made current before the page is removed, so the stack does not choose a
    // replacement itself and the opener is visible again by the time it is offered the focus.
    m_stack->setCurrentWidget(m_console);
    m_stack->removeWidget(m_pushed);
    // Called from inside the pushed page: it goes once the call has unwound.
    m_pushed->deleteLater();
    // Cleared right away although the page still exists until the event loop deletes it; this is
    // what makes open() and goBack() treat the section as closed.
    m_pushed = nullptr;
    // The keyboard goes on from the section just left, as a list of a desktop does.
    if (m_opener && m_opener->isVisible())
        m_opener->setFocus(Qt::OtherFocusReason);
}

// Moves the focus between the rows for plain Up, Down, Home and End. Everything else, including
// these keys with a modifier, goes on to QWidget.
bool AdminHomePage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The index is -1 for an object that is not a row, and the test below then leaves the
        // event alone.
        const qsizetype at = m_rows.indexOf(qobject_cast<QWidget*>(watched));
        int step = 0;
        if (key->key() == Qt::Key_Down)
            step = 1;
        else if (key->key() == Qt::Key_Up)
            step = -1;
        else if (key->key() == Qt::Key_Home)
            step = -int(m_rows.size());
        else if (key->key() == Qt::Key_End)
            step = int(m_rows.size());
        if (at >= 0 && step != 0 && key->modifiers() == Qt::NoModifier) {
            // Home and End step by the full row count and rely on the clamp. With 10 rows and the
            // focus on index 3, End gives 13, clamped to 9, and Home gives -7, clamped to 0. Down
            // on the last row stays there, and the key is still consumed.
            const qsizetype next = std::clamp<qsizetype>(at + step, 0, m_rows.size() - 1);
            QWidget* row = m_rows.at(next);
            row->setFocus(Qt::TabFocusReason);
            // Walks up to the nearest enclosing scroll area and scrolls just enough to show the
            // row with 8 pixels to spare above or below.
            for (QWidget* up = row->parentWidget(); up; up = up->parentWidget()) {
                if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                    scroll->ensureWidgetVisible(row, 0, 8);
                    break;
                }
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvane

#include "moc_admin_home_page.cpp"
