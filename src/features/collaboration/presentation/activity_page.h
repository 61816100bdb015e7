#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QScrollArea;
class QStackedLayout;

namespace korvane {

class ActivityFeedCubit;
class CollaborationEmptyView;
class RowListHost;

// The user's activity feed ("/activity"): "Tout marquer lu", "Rafraichir", one row per
// entry with a dot that marks an unread one read. F5 loads it again. The page owns its
// state holder and closes it when it goes.
class ActivityPage : public QWidget {
    Q_OBJECT
public:
    explicit ActivityPage(
        std::unique_ptr<ActivityFeedCubit> cubit, std::function<void()> onBack = {}, QWidget* parent = nullptr);
    ~ActivityPage() override;

private:
    void render();
    void load();

    std::unique_ptr<ActivityFeedCubit> m_cubit;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_errorHost = nullptr;
    QPointer<QWidget> m_error;
    CollaborationEmptyView* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
    RowListHost* m_rows = nullptr;
};

} // namespace korvane
