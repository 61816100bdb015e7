#include "features/files/presentation/details_dialog.h"

#include "core/common/file_name_bytes.h"
#include "design_system/theme/app_theme.h"
#include "features/files/presentation/details_panel.h"

#include <QCoroSignal>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

DetailsDialog::DetailsDialog(const DetailsDialogContext& context, const std::optional<DriveItem>& item,
    int initialTabIndex, const QList<DriveItem>& selectedItems, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("detailsDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(item ? displayName(item->name) : QStringLiteral("Details"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    DetailsPanelInput input;
    input.item = item;
    input.selectedItems = selectedItems;
    input.initialTabIndex = initialTabIndex;
    input.ownerLabel = context.ownerLabel;
    input.makeActivityTab = context.makeActivityTab;
    input.makeSharesTab = context.makeSharesTab;
    input.collaborationTabs = context.collaborationTabs;
    m_panel = new DetailsPanel(std::move(input), context.browser, context.thumbnails, this);
    // Wide enough for every tab, as far as the window allows; narrower, the strip
    // scrolls and shows its arrows.
    const QWidget* window = parent ? parent->window() : nullptr;
    const int roomy = std::max(kMaxWidth, m_panel->tabsWidth() + 16);
    const int width = window ? std::clamp(window->width() - 48, DetailsPanel::kWidth, roomy) : roomy;
    m_panel->setMinimumWidth(DetailsPanel::kWidth);
    m_panel->setMaximumWidth(width);
    column->addWidget(m_panel);
    connect(m_panel, &DetailsPanel::closeRequested, this, &QDialog::reject);
    const int height = window ? std::min(kMaxHeight, std::max(320, window->height() - 48)) : kMaxHeight;
    setMaximumSize(width, kMaxHeight);
    resize(width, height);
    // Opened from a menu or a key, the tab keys work at once.
    m_panel->setFocus();
}

void DetailsDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, AppTheme::of(this).colors().surface);
}

DetailsDialog* openDetailsDialog(QWidget* context, const DetailsDialogContext& details, std::optional<DriveItem> item,
    int initialTabIndex, QList<DriveItem> selectedItems)
{
    auto* dialog
        = new DetailsDialog(details, item, initialTabIndex, selectedItems, context ? context->window() : nullptr);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    return dialog;
}

QCoro::Task<> showDetailsDialog(QWidget* context, DetailsDialogContext details, std::optional<DriveItem> item,
    int initialTabIndex, QList<DriveItem> selectedItems)
{
    QPointer<DetailsDialog> dialog
        = openDetailsDialog(context, details, std::move(item), initialTabIndex, std::move(selectedItems));
    if (dialog)
        co_await qCoro(dialog.data(), &QDialog::finished);
}

} // namespace korvane

#include "moc_details_dialog.cpp"
