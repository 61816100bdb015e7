/*
 * Shows a short gallery of recent items, driven by the state of the holder it owns. The
 * constructor builds a loading page and a card page in one stacked layout, subscribes render() to
 * state changes, then starts the load. From there render() alone decides what shows: placeholders
 * while loading, cards once items arrive, or a hidden widget for an empty list or another state.
 */
#include "features/collaboration/presentation/recent_section_widget.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/skeleton.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"
#include "features/collaboration/application/recent_files_cubit.h"
#include "features/collaboration/presentation/recent_file_card.h"
#include "features/collaboration/presentation/recent_files_page.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace korvane {

namespace {

// An empty `showAll` yields a heading without the button; the loading page relies on this to offer
// no action yet.
QWidget* galleryHeading(QWidget* parent, const std::function<void()>& showAll)
{
    auto* heading = new QWidget(parent);
    auto* row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new TextLabel(
        QStringLiteral("Récemment ouverts"),
        [](const AppTheme& theme) { return DriveTypography::sectionHeader(theme); }, heading));
    row->addStretch(1);
    if (showAll) {
        auto* all = new AppButton(QStringLiteral("Voir tout"), AppButtonVariant::Text, heading);
        all->setObjectName(QStringLiteral("recentShowAll"));
        // The lambda captures a copy of `showAll`, because the reference parameter is gone by the
        // time a click arrives.
        QObject::connect(all, &AppButton::clicked, heading, [showAll] { showAll(); });
        row->addWidget(all);
    }
    return heading;
}

} // namespace

RecentSectionWidget::RecentSectionWidget(Dependencies dependencies, int maxItems, QWidget* parent)
    : QWidget(parent)
    , m_deps(std::move(dependencies))
    , m_maxItems(maxItems)
{
    setObjectName(QStringLiteral("recentSection"));
    m_body = new QStackedLayout(this);

    m_loading = new QWidget(this);
    m_loading->setObjectName(QStringLiteral("recentSectionLoading"));
    auto* loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->setContentsMargins(16, 12, 16, 4);
    loadingColumn->addWidget(galleryHeading(m_loading, {}));
    auto* placeholders = new QHBoxLayout;
    placeholders->setSpacing(RecentCardGrid::kGap);
    for (int k = 0; k < 3; ++k) {
        auto* placeholder = new Skeleton(std::nullopt, 120, 16.0, SkeletonShape::Rectangle, m_loading);
        placeholder->setMinimumHeight(0);
        placeholders->addWidget(placeholder, 1);
    }
    loadingColumn->addLayout(placeholders);

    m_gallery = new QWidget(this);
    m_gallery->setObjectName(QStringLiteral("recentGallery"));
    auto* galleryColumn = new QVBoxLayout(m_gallery);
    galleryColumn->setContentsMargins(16, 12, 16, 4);
    galleryColumn->setSpacing(8);
    galleryColumn->addWidget(galleryHeading(m_gallery, m_deps.showAll));
    m_cards = new RecentCardGrid(1, m_gallery);
    m_cards->setShrinkable(true);
    galleryColumn->addWidget(m_cards);

    m_body->addWidget(m_loading);
    m_body->addWidget(m_gallery);
    // Connect before loading, so that no state change of the load is missed; the direct render()
    // call covers the state the holder already has.
    connect(m_deps.cubit.get(), &StateHolderBase::stateChanged, this, &RecentSectionWidget::render);
    render();
    fireAndForget(m_deps.cubit->load(), QStringLiteral("galerie des fichiers récents"));
}

RecentSectionWidget::~RecentSectionWidget()
{
    // Cut the connection first, so that a state change during close() cannot run render() on a
    // widget being torn down. The holder is still alive here, as m_deps is destroyed after this
    // body.
    disconnect(m_deps.cubit.get(), nullptr, this, nullptr);
    m_deps.cubit->close();
}

void RecentSectionWidget::render()
{
    const RecentFilesState& state = m_deps.cubit->state();
    if (std::holds_alternative<RecentFilesInitial>(state) || std::holds_alternative<RecentFilesLoading>(state)) {
        m_body->setCurrentWidget(m_loading);
        // An earlier empty or failed result may have hidden the widget, so a new load has to show
        // it again.
        setVisible(true);
        return;
    }
    const auto* loaded = m_deps.cubit->as<RecentFilesLoaded>();
    // m_shownItems is kept while hidden, so the same items coming back reuse their cards.
    if (!loaded || loaded->items.isEmpty()) {
        setVisible(false);
        return;
    }
    const QList<DriveItem> items = loaded->items.mid(0, m_maxItems);
    // Cards are rebuilt only when the visible slice changes: with a maximum of 3, a reload that
    // alters just the fourth item keeps the cards and asks for no previews.
    if (items != m_shownItems) {
        m_shownItems = items;
        m_cards->setCards(makeRecentCards(m_cards, items, m_deps.actions, m_deps.openFolder));
        preloadRecentThumbnails(m_deps.actions, items);
    }
    // Outside the comparison on purpose: after a reload with unchanged items the loading page is
    // still current and must be swapped back.
    m_body->setCurrentWidget(m_gallery);
    setVisible(true);
}

} // namespace korvane

#include "moc_recent_section_widget.cpp"
