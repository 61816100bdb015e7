#pragma once

#include "features/collaboration/presentation/quick_access_actions.h"

#include <QWidget>
#include <functional>
#include <memory>

class QStackedLayout;

namespace korvane {

class RecentCardGrid;
class RecentFilesCubit;

// The home gallery above the root of a drive: "Récemment ouverts" with "Voir tout" and
// one row of cards of the first `maxItems` recent items. Nothing at all when there is
// no recent item or the list could not be read. The widget owns its holder.
class RecentSectionWidget : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        std::unique_ptr<RecentFilesCubit> cubit;
        QuickAccessActions actions;
        // A folder card opens the folder in the file browser (on its own drive).
        std::function<void(const DriveItem& folder)> openFolder;
        // "Voir tout"; none leaves the button out.
        std::function<void()> showAll;
    };

    RecentSectionWidget(Dependencies dependencies, int maxItems = 3, QWidget* parent = nullptr);
    ~RecentSectionWidget() override;

    RecentFilesCubit& cubit() const { return *m_deps.cubit; }

private:
    void render();

    Dependencies m_deps;
    int m_maxItems;
    QList<DriveItem> m_shownItems;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_gallery = nullptr;
    RecentCardGrid* m_cards = nullptr;
};

} // namespace korvane
