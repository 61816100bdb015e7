#pragma once

#include <QWidget>

namespace korvane {

class TransfersCard;
class TransfersPanelController;
class UploadQueueCubit;

// The transfers card floating at the bottom right of its host (the signed-in frame),
// above the pages, at most 380 by 460. It follows the upload queue and the
// application's open flag, and opens itself when the list of upload tasks goes from
// empty to not empty; closed by the user, it stays closed until the list has been
// emptied once.
class FloatingUploadPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 380;
    static constexpr int kMaxHeight = 460;
    static constexpr int kMargin = 16;

    FloatingUploadPanel(UploadQueueCubit& queue, TransfersPanelController& controller, QWidget* host);
    ~FloatingUploadPanel() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onQueueChanged();
    void render();
    void place();

    UploadQueueCubit& m_queue;
    TransfersPanelController& m_controller;
    QWidget* m_host;
    TransfersCard* m_card;
    bool m_autoOpened = false;
};

} // namespace korvane
