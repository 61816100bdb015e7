/*
 * Builds the account security page: a fixed app bar above a scrolling, centred column of four
 * section cards. The page creates one cubit per section from the shared repository and hands each
 * section a reference to its own, so state changes reach the sections without passing through the
 * page. Once the widgets exist it starts the initial loads, and its destructor closes the cubits.
 */
#include "features/security/presentation/security_page.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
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

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

// m_deps is declared before the cubits and so is initialised first; they must read the repository
// from it, since the parameter has been moved from. The repository and clock are held by reference
// and have to outlive the page.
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

    // Has no parent yet: the scroll area takes ownership in setWidget().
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
    sections->addWidget(new PasswordSection(*m_password, column));
    sections->addWidget(new ProfileSection(*m_profile, column));
    sections->addStretch(1);
    // The column takes all the width up to its maximum and the margins share the rest; a
    // horizontal alignment would shrink it to its size hint instead.
    centring->addStretch(1);
    // In a viewport 1000 pixels wide, 952 remain inside the margins: the column stops at 760 and
    // the two stretches get about 96 each. At 600 wide, the 1000 to 1 ratio leaves the column
    // practically all of the 552.
    centring->addWidget(column, 1000, Qt::AlignTop);
    centring->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("securityScroll"));
    // The content has to follow the viewport's width, because the horizontal scroll bar is off and
    // the centring relies on that width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // Started last, when SessionsSection is already connected to its cubit and will draw the
    // answer. The password cubit has nothing to load.
    fireAndForget(m_sessions->load(), QStringLiteral("sessions actives"));
    fireAndForget(m_mfa->load(), QStringLiteral("double authentification"));
    fireAndForget(m_profile->load(), QStringLiteral("chargement du profil"));
}

SecurityPage::~SecurityPage()
{
    // Runs before Qt deletes the page's children, so the cubits are still alive here.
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
        // Calling an empty std::function would throw, so without an action the button does
        // nothing.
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
