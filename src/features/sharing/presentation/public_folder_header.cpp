/*
 * Arranges a folder's tile, texts and action buttons in a grid, and moves the buttons between the
 * end of the first row and a second row as the width requires. New texts, a resize and a layout
 * request from the children all end in arrange(), which compares the needed width with the
 * available one and touches the grid only when the answer changes. Enter on a button is handled by
 * an event filter.
 */
#include "features/sharing/presentation/public_folder_header.h"

#include "design_system/controls/text_label.h"
#include "design_system/support/app_icon.h"
#include "design_system/support/keyboard_focus.h"
#include "features/sharing/presentation/share_visuals.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPalette>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

// The actions start in row 0, column 2, which matches m_actionsBelow being false; arrange() relies
// on the two agreeing. Column 1 alone stretches, so spare width goes to the texts.
PublicFolderHeader::PublicFolderHeader(QWidget* parent)
    : QWidget(parent)
    , m_tile(new ShareIconTile(AppIconGlyph::Folder, 60, 28, palette().color(QPalette::HighlightedText),
          palette().color(QPalette::Highlight), 8, this))
    , m_name(new ShareElidedLabel(QString(), TextLevel::titleLarge, TextTone::standard, 1, this))
    , m_facts(new ShareElidedLabel(QString(), TextLevel::bodyMedium, TextTone::muted, 1, this))
    , m_actions(new QWidget(this))
    , m_actionRow(new QHBoxLayout(m_actions))
    , m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("share-folder-header"));
    m_name->setObjectName(QStringLiteral("share-folder-name"));
    makeBold(m_name);
    m_facts->setObjectName(QStringLiteral("share-folder-facts"));
    m_actions->setObjectName(QStringLiteral("share-folder-actions"));
    m_actionRow->setContentsMargins(0, 0, 0, 0);
    m_actionRow->setSpacing(12);

    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    names->addStretch(1);
    names->addWidget(m_name);
    names->addWidget(m_facts);
    names->addStretch(1);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(12);
    m_grid->addWidget(m_tile, 0, 0, Qt::AlignVCenter);
    m_grid->addLayout(names, 0, 1);
    m_grid->setColumnStretch(1, 1);
    m_grid->addWidget(m_actions, 0, 2, Qt::AlignVCenter);
}

void PublicFolderHeader::setTexts(const QString& name, const QString& facts)
{
    m_name->setFullText(name);
    m_facts->setFullText(facts);
    arrange();
}

void PublicFolderHeader::addAction(QAbstractButton* button)
{
    m_actionRow->addWidget(button);
    // A plain push button outside a dialog takes only Space.
    button->installEventFilter(this);
}

// The result of pressOnEnter() decides whether the button still sees the key; other events pass
// through untouched.
bool PublicFolderHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        if (auto* button = qobject_cast<QAbstractButton*>(watched))
            return pressOnEnter(button, static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

bool PublicFolderHeader::event(QEvent* event)
{
    // An action shown, hidden or renamed changes the room the actions take.
    if (event->type() == QEvent::LayoutRequest)
        arrange();
    return QWidget::event(event);
}

void PublicFolderHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Uses the texts' natural widths, not their elided ones. With a tile of 60, a longest text of 300,
// actions of 400 and a spacing of 12, the row needs 60 + 12 + 300 + 12 + 400 = 784: it fits at 784
// and not at 783.
bool PublicFolderHeader::actionsFitBesideNames() const
{
    const int actions = m_actions->sizeHint().width();
    if (actions <= 0)
        return true;
    const int names = std::max(m_name->naturalWidth(), m_facts->naturalWidth());
    const int spacing = m_grid->horizontalSpacing();
    return m_tile->sizeHint().width() + spacing + names + spacing + actions <= contentsRect().width();
}

void PublicFolderHeader::arrange()
{
    // Decided from the widths alone, never from the current arrangement, so that a
    // change of rows cannot call for another one.
    const bool below = !actionsFitBesideNames();
    // Moving the actions causes another layout request, which comes back here; this return ends
    // that round.
    if (below == m_actionsBelow)
        return;
    m_actionsBelow = below;
    m_grid->removeWidget(m_actions);
    if (below)
        m_grid->addWidget(m_actions, 1, 0, 1, 3, Qt::AlignLeft);
    else
        m_grid->addWidget(m_actions, 0, 2, Qt::AlignVCenter);
}

} // namespace korvane

#include "moc_public_folder_header.cpp"
