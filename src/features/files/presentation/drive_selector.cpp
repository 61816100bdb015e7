/*
 * Shows one body at a time, picked from the state of the drives list: a spinner, a scrollable list
 * of cards, or the manual form. A state change leads to render, which builds a new body and hands
 * it to setBody to replace the old one, so nothing typed or scrolled in a body carries over. The
 * refresh and retry buttons both lead back to reload, while a pressed card and a submitted id both
 * leave through driveChosen.
 */
#include "features/files/presentation/drive_selector.h"

#include "auth_session/auth_cubit.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "features/drives/application/drives_list_cubit.h"
#include "features/files/presentation/drive_selector_card.h"
#include "features/files/presentation/drive_selector_manual.h"
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace korvane {

namespace {

} // namespace

DriveSelector::DriveSelector(std::unique_ptr<DrivesListCubit> drives, AuthCubit* session, QWidget* parent)
    : QWidget(parent)
    , m_drives(std::move(drives))
    , m_session(session)
{
    setObjectName(QStringLiteral("driveSelector"));
    m_stack = new QStackedLayout(this);
    // Connected before the load starts, so a state change made during load already reaches render.
    // The direct render call gives the stack a body for the state the holder has at the start.
    connect(m_drives.get(), &StateHolderBase::stateChanged, this, &DriveSelector::render);
    render();
    reload();
}

DriveSelector::~DriveSelector()
{
    // Cut first, so that a state change raised while closing cannot call render on a selector that
    // is being destroyed.
    disconnect(m_drives.get(), nullptr, this, nullptr);
    m_drives->close();
}

void DriveSelector::reload()
{
    // Nothing is awaited here: the outcome is picked up through stateChanged.
    fireAndForget(m_drives->load(), QStringLiteral("liste des drives"));
}

void DriveSelector::render()
{
    const DrivesListState& state = m_drives->state();
    if (const auto* error = std::get_if<DrivesListError>(&state)) {
        setBody(buildManual(FailurePresenter(AppL10n::of(this)).title(error->failure)));
    } else if (const auto* loaded = std::get_if<DrivesListLoaded>(&state)) {
        // An empty list is a successful load with nothing to pick, so it gets the manual form with
        // its own message instead of an empty list.
        setBody(loaded->drives.isEmpty() ? buildManual(DriveSelectorManual::kNoDrive) : buildList());
    } else {
        // A state that is neither an error nor a loaded list counts as loading. The spinner is
        // made without a parent because adding it to the stack in setBody gives it one.
        auto* spinner = new QWidget;
        spinner->setObjectName(QStringLiteral("driveSelectorLoading"));
        auto* layout = new QVBoxLayout(spinner);
        layout->addWidget(new ProgressRing(36, spinner), 0, Qt::AlignCenter);
        setBody(spinner);
    }
}

void DriveSelector::setBody(QWidget* body)
{
    // The old body may hold the button whose press is running this very call.
    if (m_body) {
        // Leaving the layout does not unparent the widget, so it is hidden as well, or it could
        // stay visible until the event loop deletes it.
        m_stack->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_stack->addWidget(body);
    m_stack->setCurrentWidget(body);
}

QWidget* DriveSelector::buildList()
{
    // Needs the loaded state, since std::get throws on another one; render checks this before
    // calling.
    const auto& drives = std::get<DrivesListLoaded>(m_drives->state()).drives;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("driveSelectorList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget(content);
    column->setMaximumWidth(560);
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    auto* title = new TextLabel(QStringLiteral("Mes drives"), TextLevel::headlineSmall, TextTone::standard, column);
    title->setWordWrap(true);
    list->addWidget(title);
    list->addSpacing(8);
    auto* hint = new TextLabel(
        QStringLiteral("Choisissez le drive a ouvrir."), TextLevel::bodyMedium, TextTone::variant, column);
    hint->setWordWrap(true);
    list->addWidget(hint);
    list->addSpacing(16);
    // Gaps go between cards only: three cards get two gaps of 8.
    for (qsizetype i = 0; i < drives.size(); ++i) {
        if (i > 0)
            list->addSpacing(8);
        auto* card = new DriveSelectorCard(drives.at(i), column);
        card->setObjectName(QStringLiteral("driveCard%1").arg(i));
        // The id is copied for the lambda because drives refers into the holder's state, which may
        // have been replaced by the time the card is pressed.
        const QString id = drives.at(i).id;
        connect(card, &QAbstractButton::clicked, this, [this, id] { Q_EMIT driveChosen(id); });
        list->addWidget(card);
    }
    list->addSpacing(12);
    auto* refresh = new AppButton(QStringLiteral("Actualiser"), AppButtonVariant::Text, column);
    refresh->setObjectName(QStringLiteral("driveSelectorRefresh"));
    refresh->setLeadingIcon(AppIconGlyph::Refresh);
    connect(refresh, &QAbstractButton::clicked, this, &DriveSelector::reload);
    list->addWidget(refresh, 0, Qt::AlignRight);
    outer->addWidget(column, 0, Qt::AlignHCenter);
    // Takes the spare height, so a short list stays at the top.
    outer->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QWidget* DriveSelector::buildManual(const QString& message)
{
    // The field starts with the active organisation's id when a user is signed in. Without a
    // session, in another session state or without an active organisation it starts empty.
    QString organisation;
    if (const auto* authenticated = m_session ? m_session->as<Authenticated>() : nullptr)
        organisation = authenticated->user.activeOrgId.value_or(QString());
    auto* manual = new DriveSelectorManual(message, organisation);
    connect(manual, &DriveSelectorManual::retryRequested, this, &DriveSelector::reload);
    connect(manual, &DriveSelectorManual::submitted, this, &DriveSelector::driveChosen);
    return manual;
}

} // namespace korvane

#include "moc_drive_selector.cpp"
