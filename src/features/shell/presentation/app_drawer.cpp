/*
 * Builds a panel of navigation rows over a scrim that covers the parent widget. The constructor
 * sorts the given actions into sections, makes their rows and runs the refresh methods once, as
 * the signals report only later changes. After that each source drives its own refresh: the
 * session the header, the counter the badge, QAction::changed the rows' visibility, a palette
 * change the colours. open() and close() pair up around m_previousFocus, which the first records
 * and the second uses to hand the focus back. The actions are kept as raw pointers and must
 * outlive the drawer.
 */
#include "features/shell/presentation/app_drawer.h"

#include "auth_session/auth_cubit.h"
#include "core/common/state_holder.h"
#include "core/utils/first_grapheme.h"
#include "design_system/support/app_icon.h"
#include "design_system/support/keyboard_focus.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_surfaces.h"
#include "features/shell/application/rail_badge.h"
#include "features/shell/presentation/shell_commands.h"
#include "features/shell/presentation/shell_nav_row.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

const QString kDrawerBrand = QStringLiteral("Korvane");

QFrame* drawerDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

// WindowText is the palette role a QLabel draws its text with; the rest of the label's font and
// palette is kept.
void setDrawerLabelLook(QLabel* label, int pixelSize, QFont::Weight weight, const QColor& colour)
{
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

AppDrawer::AppDrawer(Dependencies dependencies, QList<QAction*> actions, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
{
    setObjectName(QStringLiteral("appDrawer"));
    // An explicit hide, so that showing the parent does not bring the drawer up with it.
    hide();
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("appDrawerPanel"));
    m_panel->setAutoFillBackground(true);
    ShellNavRow::makeRowSurface(m_panel, nullptr);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(2);

    auto* header = new QWidget(m_panel);
    header->setObjectName(QStringLiteral("drawerHeader"));
    header->setAutoFillBackground(true);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 24, 16, 16);
    headerColumn->setSpacing(6);
    m_initial = new QLabel(header);
    m_initial->setObjectName(QStringLiteral("drawerInitial"));
    m_initial->setTextFormat(Qt::PlainText);
    m_initial->setFixedSize(56, 56);
    m_initial->setAlignment(Qt::AlignCenter);
    m_name = new QLabel(header);
    m_name->setObjectName(QStringLiteral("drawerName"));
    m_name->setTextFormat(Qt::PlainText);
    m_email = new QLabel(header);
    m_email->setObjectName(QStringLiteral("drawerEmail"));
    m_email->setTextFormat(Qt::PlainText);
    headerColumn->addWidget(m_initial);
    headerColumn->addWidget(m_name);
    headerColumn->addWidget(m_email);
    column->addWidget(header);

    auto* entries = new QVBoxLayout;
    entries->setContentsMargins(8, 8, 8, 0);
    entries->setSpacing(2);
    // The three groups are always parted, even when one of them has no entry.
    for (const ShellSection section :
        { ShellSection::DrawerPlaces, ShellSection::DrawerFind, ShellSection::DrawerAccount }) {
        if (section != ShellSection::DrawerPlaces)
            entries->addWidget(drawerDivider(m_panel));
        // Each section scans the whole list, so its rows keep the given order: an account action
        // A, a place B and a find action C, given in that order, read B, divider, C, divider, A.
        for (QAction* action : std::as_const(actions)) {
            if (ShellCommands::sectionOf(action) == section)
                addEntry(entries, action);
        }
    }
    // The administration console comes last, behind its own divider, which goes with it.
    m_adminDivider = drawerDivider(m_panel);
    entries->addWidget(m_adminDivider);
    for (QAction* action : std::as_const(actions)) {
        if (ShellCommands::sectionOf(action) == ShellSection::DrawerAdmin) {
            addEntry(entries, action);
            m_adminActions.append(action);
        }
    }
    column->addLayout(entries);
    column->addStretch(1);

    if (m_deps.session)
        connect(m_deps.session, &StateHolderBase::stateChanged, this, &AppDrawer::refreshHeader);
    if (m_deps.notificationsCount)
        connect(m_deps.notificationsCount, &StateHolderBase::stateChanged, this, &AppDrawer::refreshNotificationsCount);
    refreshHeader();
    refreshNotificationsCount();
    refreshVisibility();
    restyle();
}

void AppDrawer::addEntry(QVBoxLayout* column, QAction* action)
{
    ShellNavRow* row = ShellNavRow::forAction(action, m_panel);
    connect(row, &QAbstractButton::clicked, this, &AppDrawer::close);
    connect(action, &QAction::changed, this, &AppDrawer::refreshVisibility);
    column->addWidget(row);
    // Rows are stored twice: m_rows keeps the display order that entry() and open() walk, while
    // m_actionRows pairs each action with its row for the refreshes.
    m_rows.append(row);
    m_actionRows.insert(action, row);
}

void AppDrawer::refreshVisibility()
{
    for (auto it = m_actionRows.cbegin(); it != m_actionRows.cend(); ++it) {
        // isVisibleTo looks up to the panel only: isVisible would be false for every row while the
        // drawer is closed.
        if (it.value()->isVisibleTo(m_panel) != it.key()->isVisible())
            it.value()->setVisible(it.key()->isVisible());
    }
    const bool admin = std::any_of(
        m_adminActions.cbegin(), m_adminActions.cend(), [](const QAction* action) { return action->isVisible(); });
    if (m_adminDivider && m_adminDivider->isVisibleTo(m_panel) != admin)
        m_adminDivider->setVisible(admin);
}

void AppDrawer::refreshNotificationsCount()
{
    for (auto it = m_actionRows.cbegin(); it != m_actionRows.cend(); ++it) {
        // Found by command id, not by label. A state of 7 gives the badge "7" and 120 gives "99+";
        // 0, or no counter at all, gives no text.
        if (ShellCommands::idOf(it.key()) == QLatin1String("notifications"))
            it.value()->setBadge(railBadgeText(m_deps.notificationsCount ? m_deps.notificationsCount->state() : 0));
    }
}

ShellNavRow* AppDrawer::entry(const QString& label) const
{
    // A closed drawer still answers, as visibility is asked up to the panel only.
    for (ShellNavRow* row : m_rows) {
        if (row->text() == label && row->isVisibleTo(m_panel))
            return row;
    }
    return nullptr;
}

QString AppDrawer::headerInitial() const
{
    return m_initial->text();
}

void AppDrawer::refreshHeader()
{
    const auto* signedIn = m_deps.session ? m_deps.session->as<Authenticated>() : nullptr;
    const QString shown = signedIn ? signedIn->user.name : kDrawerBrand;
    const QString email = signedIn ? signedIn->user.email : QString();
    // Signed out, the brand stands in for the name. A signed-in user with an empty name keeps an
    // empty name line, but the circle then takes the brand's K.
    const QString initialOf = shown.isEmpty() ? kDrawerBrand : shown;
    m_initial->setText(firstGrapheme(initialOf).toUpper());
    m_name->setText(shown);
    m_email->setText(email);
    m_email->setVisible(!email.isEmpty());
}

void AppDrawer::restyle()
{
    // Only child widgets are given palettes here, not the drawer itself, so the PaletteChange
    // handled in changeEvent() does not loop back.
    const ColorScheme& scheme = AppTheme::of(this).colors();
    QPalette panelPalette = m_panel->palette();
    panelPalette.setColor(QPalette::Window, DriveSurfaces::raised(scheme));
    m_panel->setPalette(panelPalette);
    if (auto* header = m_panel->findChild<QWidget*>(QStringLiteral("drawerHeader"))) {
        QPalette palette = header->palette();
        palette.setColor(QPalette::Window, scheme.primaryContainer);
        header->setPalette(palette);
    }
    setDrawerLabelLook(m_initial, 22, QFont::Bold, scheme.onPrimary);
    // The radius is half of the label's fixed 56 pixels, which makes the square a circle.
    m_initial->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 28px;").arg(scheme.primary.name()));
    setDrawerLabelLook(m_name, 16, QFont::DemiBold, scheme.onPrimaryContainer);
    QColor emailColour = scheme.onPrimaryContainer;
    emailColour.setAlpha(180);
    setDrawerLabelLook(m_email, 12, QFont::Normal, emailColour);
}

void AppDrawer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void AppDrawer::open()
{
    // Read before show(): a call on a drawer already open refits and raises it, but leaves the
    // focus and m_previousFocus alone.
    const bool opening = !isVisible();
    if (QWidget* host = parentWidget())
        setGeometry(host->rect());
    // A host 1000 pixels wide gets a 304 pixel panel with scrim beside it; one of 280 pixels is
    // covered by the panel entirely.
    m_panel->setGeometry(0, 0, qMin(kWidth, width()), height());
    show();
    raise();
    if (!opening)
        return;
    // The keys go to the drawer over the page, not to the page under its scrim.
    m_previousFocus = QApplication::focusWidget();
    for (ShellNavRow* row : std::as_const(m_rows)) {
        // Usable only after the show() above: before it, no row counts as visible.
        if (row->isVisible() && row->isEnabled()) {
            row->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void AppDrawer::close()
{
    const QWidget* focused = QApplication::focusWidget();
    // The focus is moved before hide(), as Qt would otherwise pass it on by itself when the
    // focused row disappears. A focus already outside the drawer is left where it is.
    if (focused && isAncestorOf(focused)) {
        if (QWidget* next = focusAfterLayer(this, m_previousFocus, window()))
            next->setFocus(Qt::OtherFocusReason);
    }
    hide();
}

void AppDrawer::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is ignored, but Escape with Shift, Ctrl or Alt goes on to the base class.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The base class is not called, as it would ignore the press and let it go on to the parent
// widget.
void AppDrawer::mousePressEvent(QMouseEvent* event)
{
    // A press on the scrim beside the panel closes the drawer.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void AppDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor scrim = AppTheme::of(this).colors().scrim;
    scrim.setAlphaF(0.32);
    painter.fillRect(rect(), scrim);
}

} // namespace korvane

#include "moc_app_drawer.cpp"
