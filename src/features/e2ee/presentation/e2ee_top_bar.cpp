/*
 * Lays out a fixed-height row: the back button or a spacer, then the title, then a stretch that
 * pushes whatever addAction() appends to the right edge. The constructor also declares the bar to
 * PageTopBar, with a null back button when there is no way back.
 */
#include "features/e2ee/presentation/e2ee_top_bar.h"

#include "design_system/controls/app_icon_button.h"
#include "design_system/navigation/page_top_bar.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/text_style_binding.h"

#include <QHBoxLayout>
#include <QLabel>

namespace korvane {

namespace {
constexpr int kE2eeTopBarButtonSide = 40;
constexpr int kE2eeTopBarMargin = 24;
} // namespace

E2eeTopBar::E2eeTopBar(const QString& title, std::function<void()> goBack, QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    setFixedHeight(kHeight);
    m_row->setContentsMargins(12, 0, 16, 0);
    m_row->setSpacing(8);
    AppIconButton* back = nullptr;
    if (goBack) {
        back = new AppIconButton(AppIconGlyph::ArrowBack, 22, this);
        back->setObjectName(QStringLiteral("backButton"));
        back->setButtonSize(kE2eeTopBarButtonSide);
        back->setToolTip(QStringLiteral("Retour"));
        back->setAccessibleName(QStringLiteral("Retour"));
        // The callback moves into the connection, which keeps it as long as the button lives; it
        // was tested above, so the call never meets an empty function.
        connect(back, &QAbstractButton::clicked, this, [goBack = std::move(goBack)] { goBack(); });
        m_row->addWidget(back);
    } else {
        // The row's left margin already gives 12, so 24 - 12 = 12 more brings the title to 24.
        m_row->addSpacing(kE2eeTopBarMargin - 12);
    }
    // The bar is made in the page it heads.
    PageTopBar::declare(parent, this, back);
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("topBarTitle"));
    label->setTextFormat(Qt::PlainText);
    TextStyleBinding::bind(label, [](const AppTheme& theme) { return theme.text().titleLarge.withWeight(600); });
    m_row->addWidget(label);
    m_row->addStretch(1);
}

void E2eeTopBar::addAction(QWidget* action)
{
    // Callers may create the action without a parent; the bar owns it from here. Successive
    // actions line up from left to right after the stretch.
    action->setParent(this);
    m_row->addWidget(action);
}

} // namespace korvane

#include "moc_e2ee_top_bar.cpp"
