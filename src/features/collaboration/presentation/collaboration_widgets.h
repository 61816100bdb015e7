#pragma once

#include "features/collaboration/presentation/collaboration_icons.h"

#include <QAbstractButton>
#include <QWidget>

class QHBoxLayout;
class QLayout;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;
class QToolButton;
class QLabel;
class QPainter;

namespace korvane {

class RowListHost;

// Empties a layout, nested layouts and their widgets included: a widget left behind by
// a nested row would stay painted under the new content.
void clearCollaborationLayout(QLayout* layout);
// A flat button showing one of the collaboration glyphs, named by its tooltip.
QToolButton* collaborationGlyphButton(CollaborationGlyph glyph, const QString& tooltip, QWidget* parent);
// Shows one line of plain text in the label, cut with an ellipsis to the label's width
// whenever it changes; the whole text stays in the tooltip.
void setElidedText(QLabel* label, const QString& text);
// A 3 px busy bar without text.
QProgressBar* thinProgress(QWidget* parent);

// The list body of the collaboration pages: a frameless vertical scroll area holding a
// column of separated rows, centred and at most `maxWidth` wide. What follows the rows
// (a "Charger plus" row, the closing stretch) goes into `column`.
struct CenteredRowList {
    QScrollArea* scroll = nullptr;
    RowListHost* rows = nullptr;
    QVBoxLayout* column = nullptr;
};
CenteredRowList centeredRowList(const QString& objectName, int maxWidth, QWidget* parent);

// The round tint behind an icon-only button while it is hovered, pressed or focused,
// `inset` pixels inside its rectangle.
void paintRoundButtonHighlight(QPainter& painter, const QAbstractButton& button, bool hovered, qreal inset);

// A round, icon-only action of the notification and activity title bars.
class CollaborationIconButton : public QAbstractButton {
    Q_OBJECT
public:
    CollaborationIconButton(CollaborationGlyph glyph, const QString& tooltip, QWidget* parent = nullptr);

    void setGlyph(CollaborationGlyph glyph);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CollaborationGlyph m_glyph;
    bool m_hovered = false;
};

// The circular avatar holding a kind's glyph at the start of a row.
class CollaborationAvatar : public QWidget {
public:
    CollaborationAvatar(CollaborationGlyph glyph, int diameter, QWidget* parent = nullptr);
    void setGlyph(CollaborationGlyph glyph);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CollaborationGlyph m_glyph;
};

// The small dot in the primary colour that marks an unread row; a button when it
// offers to mark the row read.
class UnreadDot : public QAbstractButton {
    Q_OBJECT
public:
    explicit UnreadDot(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The centred glyph, title and optional subtitle of an empty list.
class CollaborationEmptyView : public QWidget {
    Q_OBJECT
public:
    CollaborationEmptyView(CollaborationGlyph glyph, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& subtitle = {});

private:
    QLabel* m_title;
    QLabel* m_subtitle;
};

// The title bar of the notification and activity pages: a back control when onBack is
// given, the title, then the actions added with addAction in order.
class CollaborationTopBar : public QWidget {
    Q_OBJECT
public:
    CollaborationTopBar(const QString& title, bool withBack, QWidget* parent = nullptr);
    void addAction(QWidget* action);

Q_SIGNALS:
    void backRequested();

private:
    QHBoxLayout* m_row;
};

} // namespace korvane
