#pragma once

#include "shared_models/drive_item.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QFrame;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace korvane {

class ActiveDriveCubit;
class AppTextField;
class Clock;
class FilesBrowserBloc;
class SearchCubit;
class SearchHistoryStore;

struct HeaderSearchFieldDependencies {
    ActiveDriveCubit& activeDrive;
    FilesBrowserBloc& browser;
    SearchHistoryStore& history;
    std::function<std::unique_ptr<SearchCubit>()> makeSearch;
    const Clock& clock;
    // A file hit opens through the browser's own open path, which refuses what must not
    // be opened (infected, blocked).
    std::function<void(QWidget* context, const DriveItem& item)> openFile;
    // The search page, running the query when it is not empty.
    std::function<void(QWidget* context, const QString& query)> openSearchPage;
};

// The browser's header search: on a wide window a field whose panel, raised over the
// window below it, shows the recent queries and the first hits while the user types; on
// a narrow one a look-alike that opens the search page. The panel is a child of the
// window, not a popup, so the field keeps the focus while the user types.
class HeaderSearchField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 720;
    static constexpr int kMaxWidth = 520;
    static constexpr int kPanelMaxHeight = 420;
    static constexpr int kShownHits = 8;

    explicit HeaderSearchField(HeaderSearchFieldDependencies deps, QWidget* parent = nullptr);
    ~HeaderSearchField() override;

    bool isPanelShown() const;
    SearchCubit& cubit() const { return *m_cubit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void onQueryChanged(const QString& text);
    void openPanel();
    void closePanel(bool unfocus = true);
    void recordQuery(const QString& text);
    void openHit(const DriveItem& item);
    void openFullResults();
    void onHistoryTap(const QString& entry);
    void onHistoryRemove(const QString& entry);
    void reloadHistory();
    void renderPanel();
    void placePanel();
    void refreshMode();
    void moveCurrent(int step);
    void activateCurrent();
    void watchWindow();

    HeaderSearchFieldDependencies m_deps;
    std::unique_ptr<SearchCubit> m_cubit;
    QStringList m_entries;
    QStackedLayout* m_modes = nullptr;
    AppTextField* m_field = nullptr;
    QPushButton* m_affordance = nullptr;
    QPointer<QFrame> m_panel;
    QVBoxLayout* m_panelColumn = nullptr;
    // The panel's rows the arrow keys move through, in order, and the current one (-1:
    // none, Enter records the query).
    QList<QWidget*> m_rows;
    int m_current = -1;
    QPointer<QWidget> m_window;
};

} // namespace korvane
