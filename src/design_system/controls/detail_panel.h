#pragma once

#include "design_system/support/app_icon.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;
class QRect;
class QVBoxLayout;

namespace korvane {

struct ColorScheme;

struct DetailRow {
    QString label;
    QString value;
    AppIconGlyph icon = AppIconGlyph::InfoOutline;
};

struct DetailAction {
    AppIconGlyph icon = AppIconGlyph::None;
    QString label;
    std::function<void()> onTap;
    bool destructive = false;
};

// The 320 px information panel at the right of a browsing view: a header with a large
// icon, the title and subtitle, a wrapping row of action tiles and the "INFORMATIONS"
// rows; or, with an empty message, only that message. Texts are shown as plain text.
class DetailPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;

    struct Content {
        QString title;
        std::optional<QString> subtitle;
        AppIconGlyph icon = AppIconGlyph::File;
        // Invalid: on-surface-variant.
        QColor iconColor;
        QList<DetailAction> actions;
        QList<DetailRow> rows;
        std::optional<QString> emptyMessage;
    };

    explicit DetailPanel(QWidget* parent = nullptr);

    // The frame of a panel docked at the right of a browsing view, this one or another:
    // a raised backdrop that sets it apart from the page it stands beside, with the
    // outline along its left edge.
    static QColor backdrop(const ColorScheme& colors);
    static void paintFrame(QPainter& painter, const QRect& area, const ColorScheme& colors);

    void setContent(Content content);
    const Content& content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    Content m_content;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_layout;
};

} // namespace korvane
