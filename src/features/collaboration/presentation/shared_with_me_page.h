#pragma once

#include "core/common/lifetime_guard.h"
#include "features/collaboration/presentation/open_by_kind.h"
#include "features/collaboration/presentation/quick_access_actions.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QStackedLayout;

namespace korvane {

class RowListHost;
class SegmentedChoice;
class SharedByMeCubit;
class SharedItemsCubit;
class SharedWithMeCubit;
struct SharedItem;

struct SharedWithMePageDependencies {
    std::function<std::unique_ptr<SharedWithMeCubit>()> makeWithMe;
    std::function<std::unique_ptr<SharedByMeCubit>()> makeByMe;
    // The menus' details, sharing and star (its openFile is not used here).
    QuickAccessActions actions;
    // A shared file opens with its local application when the download cache holds a
    // fresh copy of it; otherwise in the in-app preview when the preview shows its
    // kind, else with its local application. Without the lookup nothing counts as
    // cached; without the preview every file opens locally; without openLocally those
    // files do not open.
    std::function<QCoro::Task<std::optional<QString>>(QString itemId)> cachedCopy;
    FileOpenAction openPreview;
    FileOpenAction openLocally;
};

// "Partages": the items shared with the user ("Avec moi") and by the user ("Par moi"),
// filtered by private or public sharing (one filter for both tabs), paged with
// "Charger plus". "Par moi" loads when it is first chosen. F5 loads the shown tab again.
// The page owns both holders and closes them when it goes.
class SharedWithMePage : public QWidget {
    Q_OBJECT
public:
    enum class Direction { withMe, byMe };
    enum class Filter { all, privateOnly, publicOnly };

    explicit SharedWithMePage(SharedWithMePageDependencies dependencies, QWidget* parent = nullptr);
    ~SharedWithMePage() override;

    void setDirection(Direction direction);
    void setFilter(Filter filter);

private:
    SharedItemsCubit& current() const;
    void announceError(SharedItemsCubit& cubit);
    void render();
    void renderList(const QList<SharedItem>& items, bool hasMore, bool loadingMore);
    void load();
    void loadMore();
    void open(const SharedItem& shared);
    QCoro::Task<> openFile(DriveItem item);
    void showMenu(const SharedItem& shared, QPoint globalPosition);
    void showFolderSheet(const SharedItem& shared);

    SharedWithMePageDependencies m_deps;
    std::unique_ptr<SharedWithMeCubit> m_withMe;
    std::unique_ptr<SharedByMeCubit> m_byMe;
    Direction m_direction = Direction::withMe;
    Filter m_filter = Filter::all;
    bool m_byMeLoaded = false;
    // The list of the shown tab is on screen: a failed further page keeps it.
    bool m_listShown = false;
    LifetimeGuard m_guard;

    SegmentedChoice* m_directions = nullptr;
    SegmentedChoice* m_filters = nullptr;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorHost = nullptr;
    QWidget* m_emptyWithMe = nullptr;
    QWidget* m_emptyByMe = nullptr;
    QWidget* m_listHost = nullptr;
    QStackedLayout* m_listStack = nullptr;
    QScrollArea* m_scroll = nullptr;
    RowListHost* m_rows = nullptr;
    QWidget* m_more = nullptr;
    QWidget* m_moreButton = nullptr;
    QWidget* m_moreBusy = nullptr;
    QWidget* m_noPrivate = nullptr;
    QWidget* m_noPublic = nullptr;
};

} // namespace korvane
