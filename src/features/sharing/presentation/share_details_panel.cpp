/*
 * Shows the name, the kind and the element counts of a shared folder in a narrow column. The
 * constructor builds the whole layout once and keeps only the two labels whose text can change,
 * then fills them through show(), which can be called again with each new ready state. The panel
 * follows no state by itself, and its close button only runs the callback it was given.
 */
#include "features/sharing/presentation/share_details_panel.h"

#include "core/common/file_name_bytes.h"
#include "design_system/controls/text_label.h"
#include "design_system/support/app_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Plain text keeps a name such as "<b>a</b>" as typed, where QLabel would otherwise detect markup.
// Wrapping lets long values fit the 248 px left between the panel's margins.
QLabel* detailsFactValue(const QString& text, QWidget* parent)
{
    auto* value = new QLabel(text, parent);
    value->setTextFormat(Qt::PlainText);
    value->setWordWrap(true);
    return value;
}

void addDetailsFact(QVBoxLayout* column, const QString& caption, QLabel* value, QWidget* parent)
{
    // The theme's fonts are sized in pixels, so the caption takes the scale's small size
    // rather than a fraction of a point size the inherited font does not have.
    column->addWidget(new TextLabel(caption, TextLevel::bodySmall, TextTone::muted, parent));
    column->addWidget(value);
    column->addSpacing(10);
}

} // namespace

// Files are counted as whatever is not a folder, so the two counts add up to the total. An empty
// listing gives "0 (0 dossiers, 0 fichiers)".
QString shareDetailsElementsText(const QList<PublicFolderEntry>& entries)
{
    qsizetype folders = 0;
    for (const PublicFolderEntry& entry : entries)
        folders += entry.isFolder ? 1 : 0;
    return QStringLiteral("%1 (%2 dossiers, %3 fichiers)").arg(entries.size()).arg(folders).arg(entries.size() - folders);
}

// Both value labels start empty and must exist before the rows are laid out; show() at the end
// gives them their text.
ShareDetailsPanel::ShareDetailsPanel(const PublicFolderReady& ready, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , m_name(detailsFactValue(QString(), this))
    , m_elements(detailsFactValue(QString(), this))
{
    setObjectName(QStringLiteral("share-details-panel"));
    setFixedWidth(280);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Details"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("share-details-close"));
    close->setIcon(AppIcon::icon(AppIconGlyph::Close, 18, palette().color(QPalette::WindowText)));
    close->setToolTip(QStringLiteral("Fermer"));
    close->setAutoRaise(true);
    // The callback is copied into the connection and may be empty; calling an empty std::function
    // would throw.
    connect(close, &QToolButton::clicked, this, [onClose] {
        if (onClose)
            onClose();
    });
    header->addWidget(close);
    column->addLayout(header);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    column->addSpacing(8);
    addDetailsFact(column, QStringLiteral("Nom"), m_name, this);
    addDetailsFact(column, QStringLiteral("Type"), detailsFactValue(QStringLiteral("Dossier partage"), this), this);
    addDetailsFact(column, QStringLiteral("Elements"), m_elements, this);
    column->addStretch(1);
    show(ready);
}

// This overload hides QWidget::show() for callers holding a ShareDetailsPanel: to make the panel
// visible they need setVisible(true) or the qualified base call.
void ShareDetailsPanel::show(const PublicFolderReady& ready)
{
    m_name->setText(displayName(ready.metadata.name));
    m_elements->setText(shareDetailsElementsText(ready.entries));
}

} // namespace korvane

#include "moc_share_details_panel.cpp"
