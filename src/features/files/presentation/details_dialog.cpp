#include "features/files/presentation/details_dialog.h"

#include "core/common/file_name_bytes.h"
#include "design_system/support/shadow_painter.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/korva_toast.h"
#include "features/files/presentation/details_panel.h"

#include <QCoroSignal>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

namespace {

constexpr int kDetailsDialogRadius = 12;

// The window the dialog was opened from, dimmed as behind the design system's dialogs,
// with the dialog's shadow cast on it where the dialog stands.
class DetailsDialogBackdrop : public QWidget {
public:
    DetailsDialogBackdrop(QWidget* window, QWidget* dialog)
        : QWidget(window)
        , m_dialog(dialog)
    {
        setObjectName(QStringLiteral("detailsDialogBackdrop"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        window->installEventFilter(this);
        dialog->installEventFilter(this);
        setGeometry(window->rect());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == parentWidget() && type == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (watched == m_dialog && (type == QEvent::Move || type == QEvent::Resize))
            update();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.32 * 255)));
        if (m_dialog) {
            const QRect shape(mapFromGlobal(m_dialog->mapToGlobal(QPoint(0, 0))), m_dialog->size());
            ShadowPainter::paintElevation(painter, shape, kDetailsDialogRadius, 6, Qt::black, 1.2);
        }
    }

private:
    QPointer<QWidget> m_dialog;
};

} // namespace

DetailsDialog::DetailsDialog(const DetailsDialogContext& context, const std::optional<DriveItem>& item,
    int initialTabIndex, const QList<DriveItem>& selectedItems, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("detailsDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(item ? displayName(item->name) : QStringLiteral("Details"));
    auto* column = new QVBoxLayout(this);
    // The card's outline runs around the panel, which stands on the card's surface.
    column->setContentsMargins(1, 1, 1, 1);
    DetailsPanelInput input;
    input.item = item;
    input.selectedItems = selectedItems;
    input.initialTabIndex = initialTabIndex;
    input.ownerLabel = context.ownerLabel;
    input.makeActivityTab = context.makeActivityTab;
    input.makeSharesTab = context.makeSharesTab;
    input.collaborationTabs = context.collaborationTabs;
    m_panel = new DetailsPanel(std::move(input), context.browser, context.thumbnails, this);
    m_panel->setAutoFillBackground(false);
    // At most 360 wide, less in a narrower window; the tab strip scrolls for the labels
    // that do not fit.
    const QWidget* window = parent ? parent->window() : nullptr;
    const int width = window ? std::clamp(window->width() - 48, DetailsPanel::kWidth, kMaxWidth) : kMaxWidth;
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

// The card of the design system's dialogs: rounded, outlined, on the panel's surface.
void DetailsDialog::paintEvent(QPaintEvent*)
{
    const ColorScheme colors = AppTheme::of(this).colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kDetailsDialogRadius, kDetailsDialogRadius);
    painter.fillPath(shape, colors.surface);
    painter.setPen(QPen(colors.outlineVariant, 1));
    painter.drawPath(shape);
}

// A window of its own: cut to the card's rounded shape, so no square corner shows past it.
void DetailsDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kDetailsDialogRadius, kDetailsDialogRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void DetailsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window || m_backdrop)
        return;
    m_backdrop = new DetailsDialogBackdrop(window, this);
    m_backdrop->show();
    m_backdrop->raise();
    // The messages floating over the window stay readable above it.
    KorvaToast::raiseAbove(window);
}

void DetailsDialog::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    delete m_backdrop;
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
