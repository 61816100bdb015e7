/*
 * Lists the active shares of one drive item, each as a row with an icon, a name and a role chip.
 * The tab owns a cubit that loads the shares; each state change it signals runs render, which
 * empties the column and builds it again from the current state. The column then holds an error
 * text, a progress ring, the rows, or a note that nothing is shared. No row is updated in place,
 * so widgets must not be kept across renders.
 */
#include "features/sharing/presentation/item_shares_tab.h"

#include "core/common/file_name_bytes.h"
#include "core/common/clock.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/icon_label.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "features/sharing/application/item_shares_cubit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

namespace {

class ShareRoleChip : public QLabel {
public:
    ShareRoleChip(const QString& text, QWidget* parent)
        : QLabel(text, parent)
    {
        setObjectName(QStringLiteral("shareRoleChip"));
        // Shows the text literally; QLabel would otherwise guess whether it is rich text.
        setTextFormat(Qt::PlainText);
        setContentsMargins(8, 2, 8, 2);
        QFont small = font();
        small.setPixelSize(11);
        setFont(small);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the 1 px outline on pixel centres, which keeps its straight
        // edges sharp.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const ColorScheme colors = AppTheme::of(this).colors();
        painter.fillPath(shape, colors.surfaceContainerHigh);
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.drawPath(shape);
        // Must end before the base class paints the text, since a widget can have just one active
        // painter at a time.
        painter.end();
        QLabel::paintEvent(event);
    }
};

QWidget* centredSharesText(const QString& text, TextTone tone, QWidget* parent)
{
    auto* label = TextLabel::paragraph(text, TextLevel::bodySmall, tone, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

ItemSharesTab::ItemSharesTab(ShareRemoteDatasource& shares, PermissionCacheService& permissions, const Clock& clock,
    const QString& driveId, const QString& itemId, QWidget* parent)
    : QWidget(parent)
    , m_shares(std::make_unique<ItemSharesCubit>(shares, permissions))
    , m_clock(clock)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("itemSharesTab"));
    m_column->setContentsMargins(16, 12, 16, 12);
    m_column->setSpacing(8);
    // Connected before the load starts, so no state change is missed. The direct render() call
    // shows the initial state without waiting for a signal.
    connect(m_shares.get(), &StateHolderBase::stateChanged, this, &ItemSharesTab::render);
    render();
    fireAndForget(m_shares->load(driveId, itemId), QStringLiteral("partages de l'element"));
}

ItemSharesTab::~ItemSharesTab()
{
    // Closes the cubit while the tab's members still exist; the unique_ptr destroys it afterwards.
    m_shares->close();
}

void ItemSharesTab::render()
{
    // takeAt hands over the layout item but not its widget, which stays a child of the tab and has
    // to be removed separately. Hiding it takes it off the screen at once, as deleteLater waits
    // for the event loop. A stretch has no widget, so just its item is deleted.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const ItemSharesState& state = m_shares->state();
    if (std::holds_alternative<ItemSharesError>(state)) {
        m_column->addWidget(centredSharesText(QStringLiteral("Erreur chargement partages"), TextTone::error, this), 1);
        return;
    }
    const auto* loaded = std::get_if<ItemSharesLoaded>(&state);
    // Any state other than error or loaded counts as still loading.
    if (!loaded) {
        m_column->addWidget(new ProgressRing(24, this), 1, Qt::AlignCenter);
        return;
    }
    // Read once, so all rows are judged against the same moment.
    const QDateTime now = m_clock.nowUtc();
    const ColorScheme colors = AppTheme::of(this).colors();
    int rows = 0;
    for (const Share& share : loaded->shares) {
        if (!share.isActive(now))
            continue;
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("shareRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        const bool group = share.principalType() == SharePrincipalType::group;
        layout->addWidget(new IconLabel(group ? AppIconGlyph::Group : AppIconGlyph::Person, 18, colors.onSurfaceVariant, row));
        // Falls back to the principal's id when no name is given, so a row is not left blank.
        const QString name
            = displayName(share.principalName().isEmpty() ? share.principalId() : share.principalName());
        auto* label = new TextLabel(name, TextLevel::bodySmall, TextTone::standard, row);
        label->setObjectName(QStringLiteral("shareRowName"));
        label->setMinimumWidth(1);
        // The name's own length is ignored when the row is laid out, so a long one cannot widen
        // the tab or push the chip out. The tooltip holds the full name.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setToolTip(name);
        layout->addWidget(label, 1);
        layout->addWidget(
            new ShareRoleChip(SharePresetMapping::label(SharePresetMapping::ofPermission(share.permission)), row));
        m_column->addWidget(row);
        ++rows;
    }
    // Counts the rows built, not the shares loaded: a list of three inactive shares ends here just
    // like an empty one.
    if (rows == 0) {
        m_column->addWidget(centredSharesText(QStringLiteral("Aucun partage actif"), TextTone::muted, this), 1);
        return;
    }
    // Takes up the height left over, so the rows stay together at the top.
    m_column->addStretch(1);
}

} // namespace korvane

#include "moc_item_shares_tab.cpp"
