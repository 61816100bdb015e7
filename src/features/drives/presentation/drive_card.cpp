/*
 * Shows one drive as a fixed-height card: a header, a divider and a preview area holding one
 * content widget at a time. The constructor builds the frame, subscribes to the preview holder,
 * renders its current state and then starts the load. Later state changes run render again, which
 * swaps the content for a message, placeholder tiles or item chips. A drive without a root item
 * gets no holder and keeps its message.
 */
#include "features/drives/presentation/drive_card.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/divider.h"
#include "design_system/feedback/skeleton.h"
#include "design_system/theme/app_theme.h"
#include "design_system/theme/drive_typography.h"
#include "design_system/theme/text_style_binding.h"
#include "features/drives/application/workspace_preview_cubit.h"
#include "features/drives/presentation/drive_card_header.h"
#include "features/drives/presentation/item_type_icon.h"
#include "features/drives/presentation/preview_chip.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Six chips and the "+N" chip (four rows) fit the card without scrolling.
constexpr int kPreviewPaddingH = 12;
// Of the card's 248 pixels the header takes 52 and these paddings 20, which leaves 176, less the
// divider, for four chip rows and their three 8-pixel gaps.
constexpr int kPreviewPaddingV = 10;

const QString& unavailablePreviewText()
{
    static const QString text = QStringLiteral("Aperçu indisponible");
    return text;
}

// Two equal columns: each cell is half the width less half the gap.
QGridLayout* twoColumnGrid(QWidget* owner)
{
    auto* grid = new QGridLayout(owner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(DriveCard::kChipSpacing);
    grid->setVerticalSpacing(DriveCard::kChipSpacing);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return grid;
}

} // namespace

DriveCard::DriveCard(const Drive& drive, Actions actions, QWidget* parent)
    : AppCard(AppCardVariant::Outlined, parent)
    , m_drive(drive)
    , m_actions(std::move(actions))
{
    setPadding(0);
    setFixedHeight(kHeight);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // A drive of unknown type shares the folder icon with personal drives.
    const AppIconGlyph glyph
        = m_drive.type == DriveType::organization ? AppIconGlyph::Workspaces : AppIconGlyph::Folder;
    m_header = new DriveCardHeader(
        glyph, m_drive.name, [this] { open(); }, body);
    m_header->setObjectName(QStringLiteral("driveCardHeader"));
    column->addWidget(m_header);
    column->addWidget(new Divider(body));

    auto* previewArea = new QWidget(body);
    m_previewLayout = new QVBoxLayout(previewArea);
    m_previewLayout->setContentsMargins(kPreviewPaddingH, kPreviewPaddingV, kPreviewPaddingH, kPreviewPaddingV);
    column->addWidget(previewArea, 1);
    setChild(body);

    // Without a root folder there is nothing to list. m_preview stays null, so render, which
    // dereferences it, must not be connected or called on this path.
    if (!m_drive.rootItemId) {
        showMessage(unavailablePreviewText());
        return;
    }
    // makePreview has to be set and return a holder; it is called without the check that openDrive
    // and openFile get.
    m_preview = m_actions.makePreview();
    // Connected before the load starts, so a state it publishes right away is not missed. The
    // direct render() call draws the state the holder already has.
    connect(m_preview.get(), &StateHolderBase::stateChanged, this, &DriveCard::render);
    render();
    // Runs on its own; the holder publishes the outcome, or nothing once closed.
    fireAndForget(m_preview->load(m_drive.id, *m_drive.rootItemId), QStringLiteral("apercu de l'espace"));
}

DriveCard::~DriveCard()
{
    // Null for a drive without a root item. Disconnecting before close() keeps a state change from
    // reaching render while the card is being torn down.
    if (m_preview) {
        disconnect(m_preview.get(), nullptr, this, nullptr);
        m_preview->close();
    }
}

// Local copies: opening a drive may take the overview, and this card, away at once.
void DriveCard::open()
{
    const std::function<void(const QString&)> openDrive = m_actions.openDrive;
    const QString driveId = m_drive.id;
    if (openDrive)
        openDrive(driveId);
}

void DriveCard::render()
{
    // The pointer declared in the empty-listing condition stays in scope for the last branch. It
    // is null for a state that is not a loaded one, so such a state falls through without touching
    // the content.
    const WorkspacePreviewState& state = m_preview->state();
    if (std::holds_alternative<WorkspacePreviewLoading>(state))
        showPlaceholders();
    else if (std::holds_alternative<WorkspacePreviewError>(state))
        showMessage(unavailablePreviewText());
    else if (const auto* loaded = std::get_if<WorkspacePreviewLoaded>(&state); loaded && loaded->items.isEmpty())
        showMessage(QStringLiteral("Espace vide"));
    else if (loaded)
        showItems(loaded->items, loaded->total);
}

void DriveCard::clearPreview()
{
    // deleteLater leaves the widget alive until the event loop runs again, so it is hidden first
    // to keep it from showing beside its replacement. The delay also lets a chip whose click led
    // here finish its signal.
    if (m_previewContent) {
        m_previewContent->hide();
        m_previewContent->deleteLater();
    }
    // The label and chips belong to the content just released, so their pointers are dropped with
    // it; kept, they would dangle once it is deleted.
    m_previewContent = nullptr;
    m_message = nullptr;
    m_itemChips.clear();
    m_moreChip = nullptr;
    m_placeholders = 0;
}

void DriveCard::showMessage(const QString& text)
{
    clearPreview();
    // Created without a parent; adding it to the layout below gives it to the preview area.
    m_message = new QLabel(text);
    m_message->setObjectName(QStringLiteral("previewMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    TextStyleBinding::bind(m_message, [](const AppTheme& theme) { return DriveTypography::cardMeta(theme); });
    m_previewContent = m_message;
    m_previewLayout->addWidget(m_message, 1);
}

void DriveCard::showPlaceholders()
{
    clearPreview();
    auto* tiles = new QWidget;
    QGridLayout* grid = twoColumnGrid(tiles);
    constexpr int kTiles = 4;
    // Tiles 0 to 3 land at row and column (0,0), (0,1), (1,0) and (1,1).
    for (int i = 0; i < kTiles; ++i)
        grid->addWidget(
            new Skeleton(std::nullopt, PreviewChip::kHeight, 10.0, SkeletonShape::Rectangle, tiles), i / 2, i % 2);
    // The empty row 2 takes the spare height, which keeps the tiles at the top.
    grid->setRowStretch(kTiles / 2, 1);
    m_placeholders = kTiles;
    m_previewContent = tiles;
    m_previewLayout->addWidget(tiles, 1);
}

void DriveCard::showItems(const QList<DriveItem>& items, qint64 total)
{
    clearPreview();
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The chip container follows the viewport's width, so the two columns share it and scrolling
    // is vertical only.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the chip container fills its background, so the card's own shows
    // through.
    scroll->viewport()->setAutoFillBackground(false);
    auto* chips = new QWidget;
    chips->setAutoFillBackground(false);
    QGridLayout* grid = twoColumnGrid(chips);

    int index = 0;
    for (const DriveItem& item : items) {
        auto* chip = new PreviewChip(
            ItemTypeIcon::glyphFor(item),
            [item](const ColorScheme& scheme) { return ItemTypeIcon::colorFor(item, scheme); }, item.name, chips);
        // A folder leads to the drive's root, not into that folder.
        if (item.isFolder())
            connect(chip, &QAbstractButton::clicked, this, [this] { open(); });
        else
            connect(chip, &QAbstractButton::clicked, this, [this, item] {
                // Copied out of the card before the call, as in open(), because opening a file may
                // take the card away too.
                const std::function<void(const DriveItem&)> openFile = m_actions.openFile;
                if (openFile)
                    openFile(item);
            });
        grid->addWidget(chip, index / 2, index % 2);
        m_itemChips.append(chip);
        ++index;
    }
    // A total of 10 with 6 items gives "+4" at index 6, which is row 3, column 0.
    if (total > items.size()) {
        m_moreChip = new PreviewChip(QStringLiteral("+%1").arg(total - items.size()), chips);
        m_moreChip->setObjectName(QStringLiteral("moreChip"));
        connect(m_moreChip, &QAbstractButton::clicked, this, [this] { open(); });
        grid->addWidget(m_moreChip, index / 2, index % 2);
        ++index;
    }
    // Rounds up to the first unused row: 7 chips fill rows 0 to 3 and row 4 stretches, 6 chips
    // fill rows 0 to 2 and row 3 does.
    grid->setRowStretch((index + 1) / 2, 1);
    // The scroll area takes ownership of the container here, so releasing the scroll area in
    // clearPreview releases the chips with it.
    scroll->setWidget(chips);
    m_previewContent = scroll;
    m_previewLayout->addWidget(scroll, 1);
}

} // namespace korvane

#include "moc_drive_card.cpp"
