#pragma once

#include "design_system/controls/app_card.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/text_style.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace korvane {

class AppTheme;
class QuotaBreakdownCubit;

// The pieces the storage pages share: the user's storage page and the administration
// console's organization storage page.

// The French text when the French catalogue is active where `context` stands, the
// English one otherwise.
QString storageText(const QWidget* context, const char* french, const char* english);

// Plain text that wraps, in a style of the theme in force.
QLabel* storageLabel(const QString& text, QWidget* parent, std::function<TextStyle(const AppTheme&)> style,
    const char* name = nullptr);
QLabel* storageIcon(AppIconGlyph glyph, int size, const QColor& color, QWidget* parent);

// A scrolling area holding a centred column at most 720 px wide, cards 16 px apart and
// 32 px below the last; the column comes back through `column`.
QScrollArea* storageScrollColumn(QWidget* parent, const char* name, QVBoxLayout** column);

// A card whose content is a column with 10 px gaps, handed back through `body`.
AppCard* storageCard(AppCardVariant variant, QVBoxLayout** body, QWidget* parent, const char* name);

// A centred message: the icon (48 px, primary colour), the bold title, the muted text
// and, when given, a third line in semibold.
QWidget* storageMessage(AppIconGlyph glyph, const QString& title, const QString& text, QWidget* parent,
    const QString& emphasis = {});

// The 160-pixel ring filled to the ratio, with the percentage inside and, when given, a
// caption under it.
class StorageRing : public QWidget {
    Q_OBJECT
public:
    StorageRing(double ratio, const QColor& color, const QString& caption, QWidget* parent);

    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_ratio;
    QColor m_color;
    QString m_caption;
};

// The texts of a breakdown card, in the page's language.
struct StorageBreakdownTexts {
    QString title;
    QString loadFailed;
    QString retry;
};

// An outlined card headed by the glyph and the title in the primary colour, showing the
// application's breakdown holder: a progress ring while it loads, the failure with a
// retry that loads again, or the categories. It reads the holder and never owns it.
class StorageBreakdownCard : public AppCard {
    Q_OBJECT
public:
    StorageBreakdownCard(QuotaBreakdownCubit& breakdown, AppIconGlyph glyph, StorageBreakdownTexts texts, QWidget* parent);

private:
    void render();

    QuotaBreakdownCubit& m_breakdown;
    StorageBreakdownTexts m_texts;
    QVBoxLayout* m_body = nullptr;
};

} // namespace korvane
