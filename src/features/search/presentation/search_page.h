#pragma once

#include "features/files/presentation/secondary_item_action.h"
#include "features/search/domain/search_filters.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QToolButton;

namespace korvane {

class ActiveDriveCubit;
class AppErrorStateView;
class AppTextField;
class AuthCubit;
class Clock;
class ItemPermissionCubit;
class SearchCubit;

struct SearchPageDependencies {
    ActiveDriveCubit& activeDrive;
    // "Mes fichiers" is offered while a user is signed in; may be null.
    AuthCubit* session = nullptr;
    std::function<std::unique_ptr<SearchCubit>()> makeSearch;
    const Clock& clock;
    // A file hit opens by its kind over the window (online editor, PDF reader, text
    // viewer, else its local application); the task ends once done with the file: the
    // reader or the viewer closed, the editor or the application started.
    std::function<QCoro::Task<>(QWidget* window, DriveItem item)> openFile;
    // Closes the page, as going back one page from it does.
    std::function<void()> close;
    // A back control when given.
    std::function<void()> onBack;
    // A hit's menu: "Ouvrir" (files), "Afficher les détails", "Lien public" and
    // "Partager…" (manage right), "Ajouter aux favoris", each when its piece is there.
    SecondaryItemActions secondary;
    std::function<std::unique_ptr<ItemPermissionCubit>()> makeItemPermission;
};

// "Recherche": a search field, the choice of the open drive or all drives, the filters of
// a search across drives, and the hits as rows (by category across drives). It owns its
// holder and closes it when it goes.
class SearchPage : public QWidget {
    Q_OBJECT
public:
    explicit SearchPage(SearchPageDependencies deps, const QString& initialQuery = {}, QWidget* parent = nullptr);
    ~SearchPage() override;

    SearchCubit& cubit() const { return *m_cubit; }
    SearchScope scope() const { return m_scope; }
    const SearchFilters& filters() const { return m_filters; }
    // Searches `text` as if typed in the field.
    void setQuery(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onChanged(const QString& text);
    void applyFilters(const SearchFilters& filters);
    void setScope(SearchScope scope);
    void pickTag();
    void openHit(const DriveItem& item);
    void closePage();
    void showHitMenu(const DriveItem& item, const QPoint& globalPosition);
    void render();
    void renderFilters();
    QWidget* hitList(const QList<DriveItem>& hits, QWidget* parent);
    QToolButton* chip(const QString& text, bool selected, QWidget* parent);

    SearchPageDependencies m_deps;
    std::unique_ptr<SearchCubit> m_cubit;
    SearchScope m_scope = SearchScope::drive;
    SearchFilters m_filters;
    QString m_dateLabel;
    AppTextField* m_field = nullptr;
    QToolButton* m_scopeButton = nullptr;
    QWidget* m_filterRow = nullptr;
    QHBoxLayout* m_chips = nullptr;
    QStackedLayout* m_body = nullptr;
    QWidget* m_idle = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorHost = nullptr;
    QPointer<AppErrorStateView> m_error;
    QWidget* m_noResultHost = nullptr;
    QScrollArea* m_results = nullptr;
    bool m_focused = false;
};

} // namespace korvane
