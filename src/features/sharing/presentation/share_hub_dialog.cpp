/*
 * Presents the sharing settings of one drive item in an overlay, between a header and a footer.
 * The dialog owns the state holders for shares, recipient search and, when available, the public
 * link; the controller and the panel work on them by reference. A mutation seen in the shares or
 * the link sets m_changed, which show() hands back to its caller once the dialog ends. When opened
 * on something other than the recipients, it scrolls to the general access block after the first
 * display and again when the link has loaded.
 */
#include "features/sharing/presentation/share_hub_dialog.h"

#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/divider.h"
#include "design_system/controls/icon_label.h"
#include "design_system/controls/text_label.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "features/sharing/application/item_public_link_cubit.h"
#include "features/sharing/application/item_shares_cubit.h"
#include "features/sharing/application/recipient_search_cubit.h"
#include "features/sharing/application/search_debounce_timer.h"
#include "features/sharing/application/share_hub_controller.h"
#include "features/sharing/presentation/access_list_components.h"
#include "features/sharing/presentation/share_hub_panel.h"
#include "features/sharing/presentation/share_visuals.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane {

// The order matters: holders first, then the controller and the panel that refer to them, and the
// loads last, so that the listeners are in place before loading begins.
ShareHubDialog::ShareHubDialog(ShareHubServices services, QString driveId, QString itemId, QString itemName,
    ShareHubFocus focus, QWidget* context)
    : ShareOverlay(context)
    , m_shares(std::make_unique<ItemSharesCubit>(services.shares, services.permissions))
    , m_search(std::make_unique<RecipientSearchCubit>(
          services.shares, services.clock, services.makeDebounce ? services.makeDebounce() : nullptr))
    , m_focus(focus)
{
    setObjectName(QStringLiteral("shareHubDialog"));
    std::optional<ShareHubLinkServices> link;
    // The link part needs both services. Without them m_link stays null and the controller
    // receives an empty optional, which is why later uses of m_link are guarded.
    if (services.links && services.linkUrls) {
        m_link = std::make_unique<ItemPublicLinkCubit>(*services.links, services.clock);
        std::function<void(const QString&)> setClipboard = services.setClipboard;
        // A caller may supply its own clipboard function; otherwise the text goes to the
        // application's clipboard.
        if (!setClipboard) {
            setClipboard = [](const QString& text) {
                if (QClipboard* clipboard = QGuiApplication::clipboard())
                    clipboard->setText(text);
            };
        }
        link.emplace(ShareHubLinkServices { *m_link, *services.links, *services.linkUrls, services.clock, setClipboard });
        connect(m_link.get(), &StateHolderBase::stateChanged, this, [this] {
            // A change is noted as soon as a mutation starts and is never taken back, so one that
            // fails afterwards still counts as a change.
            const auto* loaded = m_link->as<ItemPublicLinkLoaded>();
            if (loaded && loaded->mutating)
                m_changed = true;
            // The settings appear with the link: opened on them, the dialog shows them.
            if (m_focus != ShareHubFocus::recipients && !m_linkShown && !m_link->as<ItemPublicLinkLoading>()) {
                // Set before the scroll is queued, so later link states don't move the view again.
                // The zero timer lets the other listeners of this same state change update the
                // panel first.
                m_linkShown = true;
                QTimer::singleShot(0, this, &ShareHubDialog::scrollToGeneralAccess);
            }
        });
    }
    m_controller = std::make_unique<ShareHubController>(driveId, itemId, *m_shares, std::move(link));
    connect(m_shares.get(), &StateHolderBase::stateChanged, this, [this] {
        const auto* loaded = m_shares->as<ItemSharesLoaded>();
        if (loaded && loaded->mutating)
            m_changed = true;
    });
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader(itemName));
    column->addWidget(new Divider(card()));
    m_scroll = new QScrollArea(card());
    m_scroll->setObjectName(QStringLiteral("shareHubScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    // Stays empty for the other ways of opening, so no link field is asked to take the focus.
    std::optional<LinkAutoFocus> autoFocus;
    if (focus == ShareHubFocus::linkPassword)
        autoFocus = LinkAutoFocus::password;
    else if (focus == ShareHubFocus::linkExpiry)
        autoFocus = LinkAutoFocus::expiry;
    m_panel = new ShareHubPanel(*m_controller, *m_search, services.clock, autoFocus);
    m_scroll->setWidget(m_panel);
    column->addWidget(m_scroll, 1);
    column->addWidget(buildFooter());
    new ShareMutationFailureListener(*m_shares, m_panel);
    fireAndForget(m_shares->load(driveId, itemId), QStringLiteral("partages"));
    if (m_link)
        fireAndForget(m_link->load(driveId, itemId), QStringLiteral("lien public"));
}

// The explicit delete is needed because Qt would otherwise destroy the child widgets in the base
// class destructor, after the unique_ptr members are gone, leaving the panel with references to
// dead holders. Deleting the scroll area takes the panel along, since setWidget() made it the
// owner.
ShareHubDialog::~ShareHubDialog()
{
    // The panel follows the holders: it goes first, then they are closed.
    delete m_scroll;
    m_search->close();
    m_shares->close();
    if (m_link)
        m_link->close();
}

// The preferred bounds, with floors that can exceed a tiny window. A window of 1000 by 800 gives
// 560 by 720; one of 250 by 300 gives 280 by 320.
QSize ShareHubDialog::limitsFor(const QSize& window)
{
    return { std::clamp(window.width() - 32, 280, 560), std::clamp(int(window.height() * 0.9), 320, 760) };
}

// Cuts the limits down to what the window can hold, and never below 1 px. The 250 by 300 window,
// whose limits are 280 by 320, ends up with a card of 218 by 252.
QSize ShareHubDialog::cardSize(const QSize& window) const
{
    const QSize limits = limitsFor(window);
    return { std::min(limits.width(), std::max(window.width() - 32, 1)),
        std::min(limits.height(), std::max(window.height() - 48, 1)) };
}

QWidget* ShareHubDialog::buildHeader(const QString& itemName)
{
    const ColorScheme colors = AppTheme::of(this).colors();
    auto* header = new QWidget(card());
    header->setObjectName(QStringLiteral("shareHubHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(24, 16, 12, 16);
    row->setSpacing(12);
    auto* tile = new QLabel(header);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(colors.primaryContainer.name()));
    tile->setPixmap(AppIcon::pixmap(AppIconGlyph::Share, 22, colors.onPrimaryContainer, devicePixelRatioF()));
    row->addWidget(tile);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new TextLabel(QStringLiteral("Partager"), TextLevel::titleLarge, TextTone::standard, header);
    title->setObjectName(QStringLiteral("shareHubTitle"));
    texts->addWidget(title);
    // A long name is cut with "…" at the header's width; the tooltip holds it whole.
    auto* name = new ShareElidedLabel(displayName(itemName), TextLevel::bodySmall, TextTone::muted, 1, header);
    name->setObjectName(QStringLiteral("shareHubItemName"));
    // Lets the layout make the label narrower than its text, so a long name is elided instead of
    // widening the header.
    name->setMinimumWidth(1);
    name->setToolTip(displayNameWrapping(itemName));
    texts->addWidget(name);
    row->addLayout(texts, 1);
    auto* close = new AppIconButton(AppIconGlyph::Close, 20, header);
    close->setObjectName(QStringLiteral("shareHubClose"));
    close->setToolTip(QStringLiteral("Fermer"));
    close->setAccessibleName(QStringLiteral("Fermer"));
    connect(close, &QAbstractButton::clicked, this, [this] { finish(QVariant(m_changed)); });
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget* ShareHubDialog::buildFooter()
{
    const ColorScheme colors = AppTheme::of(this).colors();
    auto* footer = new QWidget(card());
    footer->setObjectName(QStringLiteral("shareHubFooter"));
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Divider(footer));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(24, 12, 24, 12);
    row->setSpacing(8);
    row->addWidget(new IconLabel(AppIconGlyph::Shield, 18, colors.primary, footer));
    auto* secure = new TextLabel(QStringLiteral("Partage sécurisé activé"), TextLevel::bodySmall, TextTone::muted, footer);
    secure->setMinimumWidth(1);
    // The sentence's own width no longer counts in the layout, so on a narrow card it gives up its
    // room before the button does.
    secure->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(secure, 1);
    auto* done = new AppButton(QStringLiteral("Terminé"), AppButtonVariant::Primary, footer);
    done->setObjectName(QStringLiteral("shareHubDone"));
    // "Terminé" closes as "Fermer" does: it shares nothing staged.
    connect(done, &QAbstractButton::clicked, this, [this] { finish(QVariant(m_changed)); });
    row->addWidget(done);
    column->addLayout(row);
    return footer;
}

// A widget can be shown more than once; m_scrolled keeps this scroll to the first time.
void ShareHubDialog::showEvent(QShowEvent* event)
{
    ShareOverlay::showEvent(event);
    if (m_focus == ShareHubFocus::recipients || m_scrolled)
        return;
    m_scrolled = true;
    // After the first frame, when the panel's layout is known.
    QTimer::singleShot(0, this, &ShareHubDialog::scrollToGeneralAccess);
}

// Can run twice, from the first display and from the link's arrival, and each run measures the
// block afresh, as the layout may have grown in between.
void ShareHubDialog::scrollToGeneralAccess()
{
    // Blocks that just appeared (the link's settings) count only once laid out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* block = m_panel->generalAccessBlock();
    // Opened on the password or the expiry, the settings themselves come into view.
    if (m_focus == ShareHubFocus::linkPassword || m_focus == ShareHubFocus::linkExpiry) {
        auto* settings = block->findChild<QWidget*>(QStringLiteral("linkSettingsPanel"));
        // Visibility is asked relative to the panel, so settings hidden inside it are passed over
        // and the whole general access block stays the target.
        if (settings && settings->isVisibleTo(m_panel))
            block = settings;
    }
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Leaves a tenth of the viewport above the block: at y 600 in a viewport 500 px high the
    // target is 550. If the bar's maximum is 400, the view stops at 400.
    const int target = std::clamp(block->mapTo(m_panel, QPoint(0, 0)).y() - int(m_scroll->viewport()->height() * 0.1),
        bar->minimum(), bar->maximum());
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(240);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // Starting from the bar's present value avoids a jump if the user or an earlier run has
    // already moved the view.
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Tells the caller whether a mutation was started while the dialog was open.
QCoro::Task<bool> ShareHubDialog::show(QWidget* context, ShareHubServices services, QString driveId, QString itemId,
    QString itemName, ShareHubFocus focus)
{
    auto* dialog = new ShareHubDialog(std::move(services), driveId, itemId, itemName, focus, context);
    auto changed = std::make_shared<bool>(false);
    // The answer itself is ignored and the flag read from the dialog, so a dismissal that carries
    // no value still reports changes. Reading it here also means the dialog is not touched after
    // the await.
    connect(dialog, &ShareOverlay::finished, dialog, [dialog, changed](std::optional<QVariant>) { *changed = dialog->changed(); });
    dialog->open();
    QCoro::Task<std::optional<QVariant>> waiting = ShareOverlay::resultOf(dialog);
    const std::optional<QVariant> answer = co_await std::move(waiting);
    Q_UNUSED(answer);
    co_return *changed;
}

} // namespace korvane

#include "moc_share_hub_dialog.cpp"
