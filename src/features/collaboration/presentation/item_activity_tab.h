#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QStackedLayout;

namespace korvane {

class ActivityRemoteDatasource;
class ItemActivityCubit;
class RowListHost;

// The details panel's activity tab: the item's last 10 events, loaded when the tab is
// first shown. It owns its state holder and closes it when it goes.
class ItemActivityTab : public QWidget {
    Q_OBJECT
public:
    ItemActivityTab(ActivityRemoteDatasource& remote, QString itemId, QWidget* parent = nullptr);
    ~ItemActivityTab() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void load();

    std::unique_ptr<ItemActivityCubit> m_cubit;
    QString m_itemId;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorText = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_list = nullptr;
    RowListHost* m_rows = nullptr;
    bool m_loadStarted = false;
};

} // namespace korvane
