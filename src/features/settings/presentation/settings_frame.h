#pragma once

#include "design_system/support/app_icon.h"

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace korvane {

class AppCard;
class AppListTile;

// The frame the settings' pages share: a title bar (with a back arrow when the page
// has somewhere to go back to) over a scrolling column at most 760 pixels wide.
class SettingsFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxColumnWidth = 760;

    SettingsFrame(const QString& title, std::function<void()> onBack, QWidget* parent = nullptr);

    // The column the page fills, top to bottom.
    QVBoxLayout* column() const { return m_column; }
    void setTitle(const QString& title);

private:
    void nameAfter(const QString& title);

    QVBoxLayout* m_column;
    QLabel* m_title;
    QScrollArea* m_scroll = nullptr;
};

// A card with an optional header line above its rows.
AppCard* settingsCard(const QString& header, const QList<QWidget*>& rows, QWidget* parent = nullptr);
// A row that opens something: title, subtitle, leading icon, chevron.
// Lets a row's texts wrap rather than widen the card (settingsCard does it to its rows).
void letSettingsTileWrap(AppListTile* tile);
AppListTile* settingsLinkTile(const QString& title, const QString& subtitle, AppIconGlyph glyph, QWidget* parent = nullptr);

} // namespace korvane
