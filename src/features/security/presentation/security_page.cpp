#include "features/security/presentation/security_page.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/text_label.h"
#include "design_system/navigation/page_top_bar.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"
#include "features/security/application/mfa_cubit.h"
#include "features/security/application/password_change_cubit.h"
#include "features/security/application/profile_cubit.h"
#include "features/security/application/sessions_cubit.h"
#include "features/security/presentation/mfa_section.h"
#include "features/security/presentation/password_section.h"
#include "features/security/presentation/profile_section.h"
#include "features/security/presentation/sessions_section.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

SecurityPage::SecurityPage(SecurityPageDependencies dependencies, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
    , m_sessions(new SessionsCubit(m_deps.repository, this))
    , m_mfa(new MfaCubit(m_deps.repository, this))
    , m_password(new PasswordChangeCubit(m_deps.repository, this))
    , m_profile(new ProfileCubit(m_deps.repository, this))
{
    setObjectName(QStringLiteral("securityPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildAppBar());

    auto* content = new QWidget;
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(24, 8, 24, 32);
    auto* column = new QWidget(content);
    column->setMaximumWidth(maxContentWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* sections = new QVBoxLayout(column);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(16);
    sections->addWidget(new SessionsSection(*m_sessions, m_deps.clock, column));
    sections->addWidget(new MfaSection(*m_mfa, m_deps.clipboardTimers, column));
    m_passwordSection = new PasswordSection(*m_password, column);
    sections->addWidget(m_passwordSection);
    m_profileSection = new ProfileSection(*m_profile, column);
    sections->addWidget(m_profileSection);
    sections->addStretch(1);
    // The column takes all the width up to its maximum and the margins share the rest; a
    // horizontal alignment would shrink it to its size hint instead.
    centring->addStretch(1);
    centring->addWidget(column, 1000, Qt::AlignTop);
    centring->addStretch(1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("securityScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(content);
    layout->addWidget(m_scroll, 1);

    m_openingPending = m_deps.opening != SecurityPageOpening::top;
    // The sections above the form grow as they load (the sessions, the second factor): the
    // form stays in view, until the user scrolls the page elsewhere.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this] { scrollToFollowed(); });
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (m_followed && value != m_scrolledTo && value != bar->maximum())
            m_followed = nullptr;
    });
    // The profile's form is made once the profile has loaded (the section hears of it
    // first, having connected first); a failed load leaves the section in view without it.
    connect(m_profile, &StateHolderBase::stateChanged, this, [this] {
        if (m_openingPending && isVisible() && !m_profile->is<ProfileLoading>() && !m_profile->is<ProfileInitial>())
            QTimer::singleShot(0, this, [this] { m_openingPending = m_openingPending && !revealOpening(); });
    });

    fireAndForget(m_sessions->load(), QStringLiteral("sessions actives"));
    fireAndForget(m_mfa->load(), QStringLiteral("double authentification"));
    fireAndForget(m_profile->load(), QStringLiteral("chargement du profil"));
}

void SecurityPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once laid out at the size it shows at, so that the form lands where it is drawn.
    if (m_openingPending)
        QTimer::singleShot(0, this, [this] { m_openingPending = m_openingPending && !revealOpening(); });
}

AppTextField* SecurityPage::openingField() const
{
    switch (m_deps.opening) {
    case SecurityPageOpening::password:
        return m_passwordSection->findChild<AppTextField*>(QStringLiteral("currentPasswordField"));
    case SecurityPageOpening::profile:
        return m_profileSection->findChild<AppTextField*>(QStringLiteral("localeField"));
    case SecurityPageOpening::top:
        break;
    }
    return nullptr;
}

bool SecurityPage::revealOpening()
{
    const bool profile = m_deps.opening == SecurityPageOpening::profile;
    AppTextField* field = openingField();
    // The profile's form comes with the profile; a failed load shows the section without it.
    if (profile && !field && !m_profile->is<ProfileError>())
        return false;
    m_followed = profile ? m_profileSection : m_passwordSection;
    // The form just made is laid out, and the page's height with it, before it is scrolled to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    scrollToFollowed();
    // A field the user went to meanwhile keeps the keyboard.
    const QWidget* focused = QApplication::focusWidget();
    const bool typingElsewhere = focused && isAncestorOf(focused) && qobject_cast<const QLineEdit*>(focused);
    if (field && !typingElsewhere)
        field->editor()->setFocus(Qt::OtherFocusReason);
    return true;
}

// The section's card at the top of the view, as far as the page scrolls.
void SecurityPage::scrollToFollowed()
{
    QWidget* content = m_scroll->widget();
    if (!m_followed || !content)
        return;
    m_scrolledTo = m_followed->mapTo(content, QPoint(0, 0)).y() - 8;
    m_scroll->verticalScrollBar()->setValue(m_scrolledTo);
}

SecurityPage::~SecurityPage()
{
    m_sessions->close();
    m_mfa->close();
    m_password->close();
    m_profile->close();
}

QWidget* SecurityPage::buildAppBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("securityAppBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 24, 10);
    row->setSpacing(8);
    AppIconButton* back = AppButton::iconButton(AppIconGlyph::ArrowBack, QStringLiteral("Retour aux réglages"), bar);
    back->setObjectName(QStringLiteral("securityBackButton"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (m_deps.onBack)
            m_deps.onBack();
    });
    row->addWidget(back);
    PageTopBar::declare(this, bar, back);
    QLabel* title = TextLabel::paragraph(QStringLiteral("Sécurité"), bar);
    title->setWordWrap(false);
    TextStyleBinding::bind(title, [](const AppTheme& theme) { return theme.text().titleLarge.withWeight(600); });
    row->addWidget(title, 1);
    return bar;
}

} // namespace korvane

#include "moc_security_page.cpp"
