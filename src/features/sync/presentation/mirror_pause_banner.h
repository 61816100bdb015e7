#pragma once

#include "design_system/support/app_icon.h"

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace korvane {

class AppButton;
struct SyncStatusState;
template <typename State> class StateHolder;

// A strip above the file list that stops the user when the local mirror would otherwise
// take a mistake for their will, in the sync banners' colours, French or English:
// - folder: the sync folder went missing, is no folder or was emptied; the mirror is
//   paused until the user says the folder is back or asks for the drive again;
// - held deletions: many items left the folder at once; nothing went to the service,
//   it asks whether to delete them there too or to restore them.
// Takes no space while it has nothing to say.
class MirrorPauseBanner final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { folder, heldDeletions };

    MirrorPauseBanner(StateHolder<SyncStatusState>& status, Kind kind, QWidget* parent = nullptr);

    // The text for a state in French or English; none: nothing to say.
    static std::optional<QString> textFor(const SyncStatusState& state, Kind kind, bool french);

    QString text() const;
    // While an answer runs, the buttons wait for it.
    void setBusy(bool busy);

Q_SIGNALS:
    void lookAgainRequested();
    void downloadAgainRequested();
    void deleteOnServiceRequested();
    void restoreRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    AppButton* addButton(const QString& objectName, bool primary);
    void refresh();
    void restyle();
    void retranslate();

    StateHolder<SyncStatusState>& m_status;
    Kind m_kind;
    QLabel* m_icon;
    QLabel* m_text;
    QWidget* m_buttons;
    AppButton* m_first = nullptr;
    AppButton* m_second = nullptr;
};

} // namespace korvane
