#pragma once

#include "design_system/support/app_icon.h"

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace korvane {

struct SyncStatusState;
template <typename State> class StateHolder;

// A strip above the file list saying that sync is not complete, in the theme's error
// container colours. It follows the sync status and takes no space while it has
// nothing to say.
class SyncBanner : public QWidget {
    Q_OBJECT
public:
    // The text for a state; none: nothing to say.
    using TextFor = std::optional<QString> (*)(const SyncStatusState& state);

    SyncBanner(StateHolder<SyncStatusState>& status, AppIconGlyph glyph, TextFor textFor, QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void restyle();

    StateHolder<SyncStatusState>& m_status;
    AppIconGlyph m_glyph;
    TextFor m_textFor;
    QLabel* m_icon;
    QLabel* m_text;
};

} // namespace korvane
