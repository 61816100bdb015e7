/*
 * Lets the owner of an item set up, save, copy or delete its public link. Edits live in the
 * widgets and a few fields until save() turns them into a form and hands it to the controller. The
 * cubit's state comes back through onLinkState(), which refills the form only when the link itself
 * differs, then refresh() redraws everything from the state and the fields. m_pending holds an
 * access mode chosen but not yet confirmed by a loaded link, and it overrides the link's own mode.
 * Code that changes m_pending, m_expiry, m_permission or m_passwordError must call a refresh
 * method afterwards, because those fields draw nothing themselves.
 */
#include "features/sharing/presentation/link_access_section.h"

#include "core/common/clock.h"
#include "core/common/fire_and_forget.h"
#include "core/common/state_holder.h"
#include "design_system/color/color_scheme.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/app_switch.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/icon_label.h"
#include "design_system/controls/text_label.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/korva_toast.h"
#include "design_system/toast/toast_spec.h"
#include "features/sharing/application/item_public_link_cubit.h"
#include "features/sharing/application/share_hub_controller.h"
#include "features/sharing/presentation/general_access_cards.h"
#include "features/sharing/presentation/share_edit_sheet.h"
#include "features/sharing/presentation/share_texts.h"
#include "features/sharing/presentation/share_visuals.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <exception>
#include <utility>
#include <variant>

namespace korvane {

namespace {

const QString kNoEmailNotice
    = QStringLiteral("Aucun e-mail n'est envoyé pour un lien : copiez-le et transmettez-le vous-même.");
const QString kCopyFailed = QStringLiteral("Impossible de copier le lien.");
const QString kLinkNoLongerActive = QStringLiteral(
    "Ce lien n'est plus actif. Choisissez ses réglages puis enregistrez pour créer un nouveau lien.");

// The settings box: radius 10, a thin outline, the lowest surface.
class LinkSettingsBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The theme is read at each paint, so a repaint after a theme change picks up the new
        // colours.
        const ColorScheme colors = AppTheme::of(this).colors();
        QPainterPath shape;
        // A one-pixel pen is centred on its path, so the path is pulled in by half a pixel. In a
        // box 200 wide the edges lie at 0.5 and 199.5 and the stroke fills exactly the first and
        // last pixel columns, without being clipped or blurred at a scale of 1.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(shape, colors.surfaceContainerLowest);
        painter.setPen(QPen(colors.outlineVariant, 1));
        painter.drawPath(shape);
    }
};

// The outline around the visitors' permission choices.
class LinkSegmentsBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme colors = AppTheme::of(this).colors();
        painter.setPen(QPen(colors.outlineVariant, 1));
        // Radius 9 with the row's margin of 3 leaves the same gap around the inner segments, whose
        // own radius is 6, so the curves run parallel.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    }
};


// Builds one icon, text and switch row at the end of the column and returns the switch, which the
// caller keeps to read and set its value. The widgets belong to the parent given here; the layout
// only places them. An empty subtitle adds no second label, so the title stays centred against the
// switch.
AppSwitch* addLinkSwitchRow(QVBoxLayout* column, QWidget* parent, AppIconGlyph glyph, const QString& title,
    const QString& subtitle, const QString& name)
{
    const ColorScheme colors = AppTheme::of(parent).colors();
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new IconLabel(glyph, 18, colors.onSurfaceVariant, parent), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(TextLabel::paragraph(title, TextLevel::bodyMedium, TextTone::standard, parent));
    if (!subtitle.isEmpty())
        texts->addWidget(TextLabel::paragraph(subtitle, TextLevel::bodySmall, TextTone::muted, parent));
    row->addLayout(texts, 1);
    auto* toggle = new AppSwitch(parent);
    toggle->setObjectName(name);
    // The title is a separate label, so the switch needs the name itself for screen readers.
    toggle->setAccessibleName(title);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    column->addLayout(row);
    return toggle;
}

} // namespace

// The controller is kept by reference and used again in the destructor, so it must outlive this
// widget. The cubit is the controller's own, not a copy, so changes made elsewhere through the
// controller show up here too.
LinkAccessSection::LinkAccessSection(
    ShareHubController& controller, std::optional<LinkAutoFocus> autoFocus, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_cubit(controller.publicLink())
    , m_autoFocus(autoFocus)
{
    setObjectName(QStringLiteral("linkAccessSection"));
    const ColorScheme colors = AppTheme::of(this).colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_error = new LinkAccessError(this);
    connect(m_error, &LinkAccessError::retryRequested, this,
        [this] { fireAndForget(m_controller.reloadPublicLink(), QStringLiteral("lien public")); });
    column->addWidget(m_error);

    m_cards = new GeneralAccessCards(this);
    connect(m_cards, &GeneralAccessCards::chosen, this, &LinkAccessSection::choose);
    column->addWidget(m_cards);

    auto* notice = new QHBoxLayout;
    notice->setSpacing(8);
    notice->addWidget(new IconLabel(AppIconGlyph::Mail, 16, colors.onSurfaceVariant, this), 0, Qt::AlignTop);
    auto* noticeText = TextLabel::paragraph(kNoEmailNotice, TextLevel::bodySmall, TextTone::muted, this);
    noticeText->setObjectName(QStringLiteral("linkNoEmailNotice"));
    notice->addWidget(noticeText, 1);
    column->addLayout(notice);

    column->addWidget(buildPanel());

    // Single-shot timers bring the "copied" texts back to normal. Starting one that is already
    // running restarts its full interval, so a second copy prolongs the message instead of cutting
    // it short.
    m_linkCopiedTimer = new QTimer(this);
    m_linkCopiedTimer->setObjectName(QStringLiteral("linkCopiedTimer"));
    m_linkCopiedTimer->setSingleShot(true);
    m_linkCopiedTimer->setInterval(kCopiedFlagMs);
    connect(m_linkCopiedTimer, &QTimer::timeout, this, [this] {
        m_linkCopied = false;
        refresh();
    });
    m_passwordCopiedTimer = new QTimer(this);
    m_passwordCopiedTimer->setObjectName(QStringLiteral("passwordCopiedTimer"));
    m_passwordCopiedTimer->setSingleShot(true);
    m_passwordCopiedTimer->setInterval(kCopiedFlagMs);
    connect(m_passwordCopiedTimer, &QTimer::timeout, this, [this] {
        m_passwordCopied = false;
        // Only the field's help text depends on this flag, so a full refresh() is not needed.
        refreshPasswordTexts();
    });

    // The controller holds this callback, not a Qt connection, so nothing would disconnect it
    // automatically. The guarded pointer turns a call into a no-op once the widget is gone, and
    // the destructor removes the listener.
    QPointer<LinkAccessSection> self(this);
    m_listener = m_controller.addLinkSecurityListener([self] {
        if (self)
            self->openPasswordSettings();
    });
    connect(&m_cubit, &StateHolderBase::stateChanged, this, &LinkAccessSection::onLinkState);
    connect(&m_cubit, &ItemPublicLinkCubit::settingsNotApplied, this, &LinkAccessSection::onSettingsNotApplied);
    // The cubit may already hold a state, for which no signal will come, so it is applied by hand.
    // This has to come last: it reaches refresh(), which uses the error, the cards and every panel
    // control without null checks.
    onLinkState();
}

LinkAccessSection::~LinkAccessSection()
{
    m_controller.removeLinkSecurityListener(m_listener);
}

// Creates the settings box with all its controls and stores those that loadForm(), currentForm()
// and refresh() use later. Texts that depend on state, such as the copy hint, start empty and are
// filled by the first refresh().
QWidget* LinkAccessSection::buildPanel()
{
    m_panel = new LinkSettingsBox(this);
    m_panel->setObjectName(QStringLiteral("linkSettingsPanel"));
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    auto* visitors = new TextLabel(QStringLiteral("Les visiteurs peuvent"), TextLevel::labelMedium, TextTone::muted, m_panel);
    // Starting from the label's own font changes the weight alone and keeps its size and family.
    QFont strong = visitors->font();
    strong.setWeight(QFont::DemiBold);
    visitors->setFont(strong);
    column->addWidget(visitors);
    const ColorScheme colors = AppTheme::of(this).colors();
    auto* segments = new LinkSegmentsBox(m_panel);
    segments->setObjectName(QStringLiteral("linkPermissionSegments"));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(3, 3, 3, 3);
    segmentRow->setSpacing(2);
    // Each pair is the visible label and the value stored in m_permission. That value is also kept
    // as the "wire" property, by which refreshPermission() finds the segment to check.
    const QList<QPair<QString, QString>> choices { { QStringLiteral("Consulter"), QStringLiteral("READ") },
        { QStringLiteral("Commenter"), QStringLiteral("COMMENT") }, { QStringLiteral("Modifier"), QStringLiteral("WRITE") } };
    for (int i = 0; i < choices.size(); ++i) {
        auto* segment = new QPushButton(choices[i].first, segments);
        segment->setObjectName(QStringLiteral("linkPermission_") + choices[i].second);
        segment->setCheckable(true);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setMinimumHeight(30);
        segment->setProperty("wire", choices[i].second);
        // The hover colour is written with its alpha channel because the plain colour name drops
        // it, which would turn a 6% tint into a solid fill. The four values go in through a single
        // arg() call, so they are substituted in one pass.
        segment->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                                              "border-radius: 6px; padding: 0 12px; }"
                                              " QPushButton:hover:!checked { background: %2; }"
                                              " QPushButton:checked { background: %3; color: %4; font-weight: 600; }")
                                   .arg(colors.onSurface.name(), withAlpha(colors.onSurface, 0.06).name(QColor::HexArgb),
                                       colors.secondaryContainer.name(), colors.onSecondaryContainer.name()));
        const QString wire = choices[i].second;
        // The segments are not in an exclusive group, so a click only toggles the one clicked.
        // refreshPermission() then sets them all from m_permission. Clicking "Consulter" while it
        // is selected first unchecks it, then READ is stored again and the segment is checked
        // back, so a choice cannot be switched off.
        connect(segment, &QPushButton::clicked, this, [this, wire] {
            m_permission = wire;
            refreshPermission();
        });
        segmentRow->addWidget(segment, 1);
        m_segments.append(segment);
    }
    column->addWidget(segments);

    column->addWidget(buildPasswordBlock(m_panel));
    column->addWidget(buildExpiryTile(m_panel));
    m_downloadBan = addLinkSwitchRow(column, m_panel, AppIconGlyph::Download,
        QStringLiteral("Interdire le téléchargement et la copie"),
        QStringLiteral("Les visiteurs peuvent consulter sans télécharger."), QStringLiteral("linkDownloadBan"));
    column->addWidget(buildAdvanced(m_panel));
    column->addWidget(buildButtons(m_panel));
    m_copyHint = TextLabel::paragraph(QString(), TextLevel::bodySmall, TextTone::muted, m_panel);
    m_copyHint->setObjectName(QStringLiteral("linkCopyHint"));
    column->addWidget(m_copyHint);
    return m_panel;
}

// The field and the generator share one host widget so that refresh() can hide both at once when
// the mode is not passwordLink.
QWidget* LinkAccessSection::buildPasswordBlock(QWidget* parent)
{
    m_passwordBlock = new QWidget(parent);
    m_passwordBlock->setObjectName(QStringLiteral("linkPasswordBlock"));
    auto* column = new QVBoxLayout(m_passwordBlock);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_password = new AppTextField(AppTextFieldVariant::Password, m_passwordBlock);
    m_password->setObjectName(QStringLiteral("linkPasswordField"));
    m_password->setLabel(QStringLiteral("Mot de passe"));
    connect(m_password, &AppTextField::textChanged, this, &LinkAccessSection::onPasswordEdited);
    // A tap copies the password, but only while the field still holds a generated one; see
    // onPasswordTapped().
    connect(m_password, &AppTextField::tapped, this, &LinkAccessSection::onPasswordTapped);
    column->addWidget(m_password);
    auto* generate = new AppButton(QStringLiteral("Générer un mot de passe"), AppButtonVariant::Text, m_passwordBlock);
    generate->setObjectName(QStringLiteral("linkGeneratePassword"));
    generate->setLeadingIcon(AppIconGlyph::Refresh);
    connect(generate, &QAbstractButton::clicked, this, &LinkAccessSection::generatePassword);
    column->addWidget(generate, 0, Qt::AlignLeft);
    return m_passwordBlock;
}

// The whole tile is a button that opens the date picker, with the clear button nested inside it. A
// click on the nested button is consumed there and does not reach the tile, so clearing the date
// does not open the picker as well.
QWidget* LinkAccessSection::buildExpiryTile(QWidget* parent)
{
    const ColorScheme colors = AppTheme::of(this).colors();
    auto* tile = new ShareExpiryTile(parent);
    tile->setObjectName(QStringLiteral("linkExpiryTile"));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(52);
    tile->setAccessibleName(QStringLiteral("Date d'expiration"));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 6, 8, 6);
    row->setSpacing(10);
    row->addWidget(new IconLabel(AppIconGlyph::Event, 18, colors.onSurfaceVariant, tile));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new TextLabel(QStringLiteral("Date d'expiration"), TextLevel::bodyMedium, TextTone::standard, tile));
    m_expiryText = new TextLabel(QString(), TextLevel::bodySmall, TextTone::muted, tile);
    m_expiryText->setObjectName(QStringLiteral("linkExpiryText"));
    texts->addWidget(m_expiryText);
    row->addLayout(texts, 1);
    auto* clear = new AppIconButton(AppIconGlyph::Close, 16, tile);
    clear->setObjectName(QStringLiteral("linkClearExpiry"));
    clear->setToolTip(QStringLiteral("Retirer l'expiration"));
    clear->setAccessibleName(QStringLiteral("Retirer l'expiration"));
    connect(clear, &QAbstractButton::clicked, this, [this] {
        // Changes the form only; the link keeps its expiry until save().
        m_expiry.reset();
        refreshExpiry();
    });
    m_clearExpiry = clear;
    row->addWidget(clear);
    row->addWidget(new IconLabel(AppIconGlyph::Schedule, 18, colors.onSurfaceVariant, tile));
    connect(tile, &QPushButton::clicked, this, &LinkAccessSection::pickExpiry);
    return tile;
}

QWidget* LinkAccessSection::buildAdvanced(QWidget* parent)
{
    const ColorScheme colors = AppTheme::of(this).colors();
    auto* group = new QWidget(parent);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_advancedToggle = new QPushButton(group);
    m_advancedToggle->setObjectName(QStringLiteral("linkAdvancedToggle"));
    m_advancedToggle->setCheckable(true);
    m_advancedToggle->setCursor(Qt::PointingHandCursor);
    m_advancedToggle->setFlat(true);
    // The visible title is a child label and the button has no text of its own, so assistive tools
    // need this name.
    m_advancedToggle->setAccessibleName(QStringLiteral("Options avancées"));
    m_advancedToggle->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; padding: 4px 0; }"));
    auto* header = new QHBoxLayout(m_advancedToggle);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    header->addWidget(new IconLabel(AppIconGlyph::Tune, 18, colors.onSurfaceVariant, m_advancedToggle));
    auto* title = new TextLabel(QStringLiteral("Options avancées"), TextLevel::bodyMedium, TextTone::standard, m_advancedToggle);
    QFont strong = title->font();
    strong.setWeight(QFont::DemiBold);
    title->setFont(strong);
    header->addWidget(title, 1);
    auto* chevron = new IconLabel(AppIconGlyph::ArrowDropDown, 20, colors.onSurfaceVariant, m_advancedToggle);
    header->addWidget(chevron);
    // A QPushButton computes its size from its own text and icon, not from a layout placed inside
    // it. Without this minimum the row could be squeezed below the height of its icons and title.
    m_advancedToggle->setMinimumHeight(32);
    column->addWidget(m_advancedToggle);

    m_advancedBody = new QWidget(group);
    m_advancedBody->setObjectName(QStringLiteral("linkAdvancedOptions"));
    auto* body = new QVBoxLayout(m_advancedBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    m_maxDownloads = new AppTextField(AppTextFieldVariant::Text, m_advancedBody);
    m_maxDownloads->setObjectName(QStringLiteral("linkMaxDownloads"));
    m_maxDownloads->setLabel(QStringLiteral("Téléchargements maximum"));
    m_maxDownloads->setHint(QStringLiteral("Illimité"));
    m_maxDownloads->setHelpText(QStringLiteral("Laisser vide pour ne pas limiter."));
    // Allows an empty field, which stands for no limit, and at most nine digits. The largest entry
    // is then 999999999, which fits a 32-bit integer, whereas ten digits could exceed 2147483647.
    m_maxDownloads->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), m_maxDownloads));
    body->addWidget(m_maxDownloads);
    m_watermark = addLinkSwitchRow(body, m_advancedBody, AppIconGlyph::Visibility,
        QStringLiteral("Filigrane sur l'aperçu"), QString(), QStringLiteral("linkWatermark"));
    m_comments = addLinkSwitchRow(body, m_advancedBody, AppIconGlyph::Comment,
        QStringLiteral("Autoriser les commentaires"), QString(), QStringLiteral("linkComments"));
    m_signIn = addLinkSwitchRow(body, m_advancedBody, AppIconGlyph::VerifiedUser, QStringLiteral("Exiger une connexion"),
        QStringLiteral("Comptes Korvane connectés uniquement."), QStringLiteral("linkRequireSignIn"));
    // Matches the toggle's initial unchecked state; toggled is emitted on changes only, so the
    // body would otherwise stay open until the second click.
    m_advancedBody->setVisible(false);
    column->addWidget(m_advancedBody);
    connect(m_advancedToggle, &QPushButton::toggled, this, [this, chevron](bool open) {
        m_advancedBody->setVisible(open);
        const ColorScheme scheme = AppTheme::of(this).colors();
        // The pixmap is drawn again at the current device pixel ratio, so the arrow stays sharp on
        // a scaled screen.
        chevron->setPixmap(AppIcon::pixmap(open ? AppIconGlyph::ArrowDropUp : AppIconGlyph::ArrowDropDown, 20,
            scheme.onSurfaceVariant, devicePixelRatioF()));
    });
    return group;
}

QWidget* LinkAccessSection::buildButtons(QWidget* parent)
{
    auto* host = new QWidget(parent);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(10);
    m_copy = new AppButton(QStringLiteral("Copier le lien"), AppButtonVariant::Secondary, host);
    m_copy->setObjectName(QStringLiteral("linkCopyButton"));
    m_copy->setLeadingIcon(AppIconGlyph::Link);
    m_copy->setFullWidth(true);
    connect(m_copy, &QAbstractButton::clicked, this,
        [this] { fireAndForget(copyLink(), QStringLiteral("copie du lien public")); });
    m_save = new AppButton(QStringLiteral("Enregistrer"), AppButtonVariant::Primary, host);
    m_save->setObjectName(QStringLiteral("linkSaveButton"));
    m_save->setLeadingIcon(AppIconGlyph::Check);
    m_save->setFullWidth(true);
    connect(m_save, &QAbstractButton::clicked, this, &LinkAccessSection::save);
    row->addWidget(m_copy, 1);
    row->addWidget(m_save, 1);
    return host;
}

// Carries two levels of absence. A null pointer means that no link answer is loaded, while a
// pointer to an empty optional means the answer is known and the item has no link. Callers have to
// test both before reading the link.
const std::optional<PublicLink>* LinkAccessSection::loadedLink() const
{
    return m_cubit.loadedLink();
}

// Returns a copy of the link if it is active at this moment. The clock is read on every call, so
// the answer can change between two calls without any new state from the cubit.
std::optional<PublicLink> LinkAccessSection::activeLink() const
{
    const std::optional<PublicLink>* loaded = loadedLink();
    if (!loaded || !*loaded || !(*loaded)->isActive(m_controller.clock().nowUtc()))
        return std::nullopt;
    return *loaded;
}

// A mode the owner has just picked wins over the loaded link. For example, with a public link
// loaded and the password card chosen, this gives passwordLink, so the password block shows before
// anything is saved. With no choice and no loaded answer it falls back to restricted, which keeps
// the panel hidden.
GeneralAccessMode LinkAccessSection::effectiveMode() const
{
    if (m_pending)
        return *m_pending;
    const std::optional<PublicLink>* loaded = loadedLink();
    if (!loaded)
        return GeneralAccessMode::restricted;
    return generalAccessModeOf(*loaded, m_controller.clock().nowUtc());
}

// True during a load and during a change to a loaded link. It blocks the cards in both cases,
// whereas the save button shows its spinner only for a change.
bool LinkAccessSection::busy() const
{
    if (m_cubit.as<ItemPublicLinkLoading>())
        return true;
    const auto* loaded = m_cubit.as<ItemPublicLinkLoaded>();
    return loaded && loaded->mutating;
}

void LinkAccessSection::onLinkState()
{
    if (const auto* loaded = m_cubit.as<ItemPublicLinkLoaded>()) {
        const QString signature = linkSignature(loaded->link);
        // A state change does not always mean a new link: the mutating flag going on and off also
        // ends up here. Comparing signatures keeps such changes from calling loadForm(), which
        // would wipe the typed password and the other unsaved edits.
        if (signature != m_signature) {
            m_signature = signature;
            loadForm(loaded->link);
        }
    }
    refresh();
    if (m_autoFocus && !m_cubit.as<ItemPublicLinkLoading>()) {
        // Once the first link is known, so that it does not undo what the focus opened.
        QTimer::singleShot(0, this, &LinkAccessSection::applyAutoFocus);
    }
}

void LinkAccessSection::applyAutoFocus()
{
    // Several state changes can each queue this call before the first one runs. Taking the value
    // out and emptying the field together lets the first call act and makes the rest return at
    // once. The request is used up even when the widget is not visible.
    const std::optional<LinkAutoFocus> focus = std::exchange(m_autoFocus, std::nullopt);
    if (!focus || !isVisible())
        return;
    if (*focus == LinkAutoFocus::password)
        openPasswordSettings();
    else
        pickExpiry();
}

// Overwrites every edit with the link's settings and drops the pending mode, so the link's own
// mode counts again. The expiry and the permission are only stored here, so the caller must call
// refresh() to show them.
void LinkAccessSection::loadForm(const std::optional<PublicLink>& link)
{
    const LinkAccessForm form = linkFormFromLink(link, m_controller.clock().nowUtc());
    m_expiry = form.expiresAt;
    m_maxDownloads->setText(form.maxDownloads);
    m_watermark->setChecked(form.allowWatermark);
    m_comments->setChecked(form.allowComment);
    m_downloadBan->setChecked(form.disableDownload);
    m_signIn->setChecked(form.requireAuthentication);
    m_permission = form.permission;
    // The field always starts empty for a loaded link; if the link keeps its password,
    // refreshPasswordTexts() says so in the hint.
    m_password->setText(QString());
    m_generated.reset();
    m_pending.reset();
    m_passwordError.clear();
}

// Takes a snapshot of the controls for save(). A new setting has to be added here, in loadForm()
// and in restoreForm(), or it will be lost on saving, on loading or after a refused save.
LinkAccessForm LinkAccessSection::currentForm() const
{
    LinkAccessForm form;
    form.mode = effectiveMode();
    form.password = m_password->text();
    form.maxDownloads = m_maxDownloads->text();
    form.expiresAt = m_expiry;
    form.allowWatermark = m_watermark->isChecked();
    form.allowComment = m_comments->isChecked();
    form.disableDownload = m_downloadBan->isChecked();
    form.requireAuthentication = m_signIn->isChecked();
    form.permission = m_permission;
    return form;
}

// Puts a submitted form back after a reload may have replaced it through loadForm(). The mode goes
// into m_pending, so the owner's choice stays selected even if the reloaded link has another one.
// The caller refreshes afterwards.
void LinkAccessSection::restoreForm(const LinkAccessForm& form)
{
    m_pending = form.mode;
    m_password->setText(form.password);
    m_maxDownloads->setText(form.maxDownloads);
    m_expiry = form.expiresAt;
    m_watermark->setChecked(form.allowWatermark);
    m_comments->setChecked(form.allowComment);
    m_downloadBan->setChecked(form.disableDownload);
    m_signIn->setChecked(form.requireAuthentication);
    m_permission = form.permission;
}

// Derives the whole display from the cubit's state and the fields and changes neither, so it can
// be called at any time once the widgets exist.
void LinkAccessSection::refresh()
{
    const auto* error = m_cubit.as<ItemPublicLinkError>();
    m_error->setVisible(error != nullptr);
    if (error)
        m_error->setMessage(error->message);
    const GeneralAccessMode mode = effectiveMode();
    m_cards->setSelected(mode);
    m_cards->setBusy(busy());
    m_panel->setVisible(mode != GeneralAccessMode::restricted);
    m_passwordBlock->setVisible(mode == GeneralAccessMode::passwordLink);
    const auto* loaded = m_cubit.as<ItemPublicLinkLoaded>();
    m_save->setLoading(loaded && loaded->mutating);
    const bool hasActive = activeLink().has_value();
    // While a mode choice is pending, the existing link does not match what is on screen, so
    // copying is held back. With an active public link and the password card just chosen,
    // hasActive is true and canCopy false, which gives the hint about saving the change. With no
    // active link the other hint asks to create one first.
    const bool canCopy = hasActive && !m_pending;
    m_copy->setEnabled(canCopy);
    m_copy->setLabel(m_linkCopied ? QStringLiteral("Lien copié") : QStringLiteral("Copier le lien"));
    m_copy->setLeadingIcon(m_linkCopied ? AppIconGlyph::Check : AppIconGlyph::Link);
    m_copyHint->setVisible(!canCopy);
    m_copyHint->setText(hasActive ? QStringLiteral("Enregistrez le changement pour copier le nouveau lien.")
                                  : QStringLiteral("Enregistrez pour créer le lien, puis copiez-le."));
    refreshPermission();
    refreshExpiry();
    refreshPasswordTexts();
}

// Sets the hint, the help text and the error of the password field. The copied message comes
// before the tap-to-copy one because m_generated is still set while the copied flag is on; in the
// other order the confirmation would not appear.
void LinkAccessSection::refreshPasswordTexts()
{
    const std::optional<PublicLink>* loaded = loadedLink();
    const bool keeps = loaded && linkKeepsPassword(*loaded, m_controller.clock().nowUtc());
    m_password->setHint(keeps ? QStringLiteral("Laisser vide pour conserver") : QStringLiteral("Mot de passe (8 caractères min.)"));
    if (m_passwordCopied)
        m_password->setHelpText(QStringLiteral("Mot de passe copié"));
    else if (m_generated)
        m_password->setHelpText(QStringLiteral("Touchez le champ pour copier le mot de passe."));
    else
        m_password->setHelpText(QStringLiteral("Requis pour ouvrir le lien."));
    m_password->setErrorText(m_passwordError);
}

void LinkAccessSection::refreshExpiry()
{
    m_expiryText->setText(m_expiry ? share_texts::expiryDate(*m_expiry) : QStringLiteral("Aucune (le lien reste actif)"));
    m_clearExpiry->setVisible(m_expiry.has_value());
}

void LinkAccessSection::refreshPermission()
{
    // Checks the segment whose value equals m_permission and unchecks the others. A value that
    // matches none of them leaves all unchecked.
    for (QPushButton* segment : std::as_const(m_segments))
        segment->setChecked(segment->property("wire").toString() == m_permission);
}

// The three cards do not act alike. The password choice only changes the form and waits for
// save(), the public one goes to the controller at once, and the restricted one asks for
// confirmation before the link is deleted.
void LinkAccessSection::choose(GeneralAccessMode mode)
{
    switch (mode) {
    case GeneralAccessMode::passwordLink:
        chooseProtected();
        return;
    case GeneralAccessMode::publicLink:
        fireAndForget(choosePublic(), QStringLiteral("lien public"));
        return;
    case GeneralAccessMode::restricted:
        fireAndForget(chooseRestricted(), QStringLiteral("suppression du lien public"));
        return;
    }
}

void LinkAccessSection::openPasswordSettings()
{
    chooseProtected();
    // The focus comes after chooseProtected(), whose refresh() makes the password block visible; a
    // hidden field could not take the focus yet.
    m_password->editor()->setFocus(Qt::OtherFocusReason);
}

void LinkAccessSection::chooseProtected()
{
    m_pending = GeneralAccessMode::passwordLink;
    m_passwordError.clear();
    refresh();
}

// Shows the public mode straight away, then asks the controller for the change. The password and
// any error are cleared first, since they belong to the protected mode.
QCoro::Task<> LinkAccessSection::choosePublic()
{
    m_pending = GeneralAccessMode::publicLink;
    m_password->setText(QString());
    m_generated.reset();
    m_passwordError.clear();
    refresh();
    ShareHubController& controller = m_controller;
    QCoro::Task<> change = controller.makePublic();
    // Nothing after this await touches the widget, so no lifetime check is needed here.
    co_await std::move(change);
}

QCoro::Task<> LinkAccessSection::chooseRestricted()
{
    if (!activeLink())
        co_return;
    // The dialog can stay open for long, and the section may be destroyed meanwhile. The watch is
    // taken before the wait and tested before any member is used again.
    const LifetimeGuard::Watch alive = m_guard.watch();
    QCoro::Task<std::optional<bool>> asking = AppDialog::destructiveConfirm(this, QStringLiteral("Supprimer le lien"),
        QStringLiteral("Le lien cessera de fonctionner pour toute personne le possédant. Cette action est irréversible."),
        QStringLiteral("Supprimer"));
    const std::optional<bool> answer = co_await std::move(asking);
    // An empty answer and an explicit false both differ from true, so only a clear confirmation
    // goes on to delete the link.
    if (!alive || answer != true)
        co_return;
    ShareHubController& controller = m_controller;
    QCoro::Task<> change = controller.revokeLink();
    co_await std::move(change);
}

void LinkAccessSection::generatePassword()
{
    // An empty result means no password could be made; the field is then left as it was and the
    // owner is asked to type one.
    const std::optional<QString> password = generateLinkPassword(systemLinkRandomBytes());
    if (!password) {
        KorvaToast::show(this,
            ToastSpec { QStringLiteral("Impossible de générer un mot de passe sûr. Saisissez-en un."),
                ToastSeverity::Error, std::chrono::milliseconds(4000) });
        return;
    }
    // Stored before the field is filled, so that an edit signal caused by setText() finds a
    // matching text in onPasswordEdited() and is not taken for a change by hand.
    m_generated = *password;
    m_password->setText(*password);
    m_passwordError.clear();
    refreshPasswordTexts();
}

void LinkAccessSection::onPasswordEdited(const QString& text)
{
    // As soon as the text differs from the generated password, even by one added character,
    // tapping the field stops copying it. The copied message goes too, with its timer, since it no
    // longer describes what the field holds.
    if (m_generated && text != *m_generated) {
        m_generated.reset();
        m_passwordCopied = false;
        m_passwordCopiedTimer->stop();
        refreshPasswordTexts();
    }
}

void LinkAccessSection::onPasswordTapped()
{
    // Tapping a field with a password typed by hand must not overwrite the clipboard, so the copy
    // needs a generated password that is still unchanged.
    if (!m_generated || m_password->text() != *m_generated)
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(*m_generated);
    m_passwordCopied = true;
    m_passwordCopiedTimer->start();
    refreshPasswordTexts();
}

void LinkAccessSection::pickExpiry()
{
    // The current expiry is passed along with the present time, so the range takes an already
    // chosen date into account.
    const ShareExpiryRange range = ShareExpiryRange::at(m_controller.clock().nowUtc(), m_expiry);
    QPointer<LinkAccessSection> self(this);
    fireAndForget(ShareDatePicker::pick(this, range), QStringLiteral("date d'expiration du lien"), this,
        [self](std::optional<QDate> day) {
            // No day means nothing was picked, and the earlier expiry is kept. The pointer is
            // tested first because the widget may have gone while the picker was open.
            if (!self || !day)
                return;
            self->m_expiry = ShareExpiryRange::expiryOf(*day);
            self->refreshExpiry();
        });
}

void LinkAccessSection::save()
{
    const auto* loaded = m_cubit.as<ItemPublicLinkLoaded>();
    // A change is already under way, so a second click is ignored rather than sent on top of it.
    if (loaded && loaded->mutating)
        return;
    const LinkAccessForm form = currentForm();
    const std::optional<PublicLink> shown = loaded ? loaded->link : std::nullopt;
    // Gives either a password error or the settings to send. The link on screen is passed too,
    // because an empty password can mean keeping the present one, as the field's hint says.
    auto outcome = linkSettingsFromForm(form, shown, m_controller.clock().nowUtc());
    if (const auto* error = std::get_if<LinkPasswordError>(&outcome)) {
        m_passwordError = error->message;
        refreshPasswordTexts();
        return;
    }
    m_passwordError.clear();
    // Kept before the request is sent, because a reload can empty the form through loadForm().
    // onSettingsNotApplied() takes the owner's values from here.
    m_submitted = form;
    refreshPasswordTexts();
    // Whatever is not a LinkPasswordError is taken as settings; std::get would throw on any other
    // alternative.
    fireAndForget(m_controller.saveLink(std::get<PublicLinkSettings>(std::move(outcome))),
        QStringLiteral("reglages du lien public"));
}

void LinkAccessSection::onSettingsNotApplied(const QString& message)
{
    // The reload showed the link as it now is; the owner's choices stay on screen to be
    // checked and saved again, the typed password among them.
    if (m_submitted)
        restoreForm(*m_submitted);
    // Needed after restoreForm(), which sets the mode, the expiry and the permission as plain
    // fields without drawing them.
    refresh();
    KorvaToast::show(this, ToastSpec { message, ToastSeverity::Warning, std::chrono::milliseconds(6000) });
}

QCoro::Task<> LinkAccessSection::copyLink()
{
    const LifetimeGuard::Watch alive = m_guard.watch();
    const std::optional<PublicLink>* loaded = loadedLink();
    // Copied by value before the wait, since the pointer leads into the cubit's state, which may
    // be replaced before the copy finishes.
    const std::optional<PublicLink> shown = loaded ? *loaded : std::nullopt;
    ShareHubController& controller = m_controller;
    // Stays empty when the copy throws, so failure is told apart from both outcomes of a finished
    // call. The messages are shown after the try block, once the widget is known to exist.
    std::optional<LinkCopyOutcome> outcome;
    try {
        QCoro::Task<LinkCopyOutcome> copying = controller.copyPublicLink(shown);
        const LinkCopyOutcome copied = co_await std::move(copying);
        outcome = copied;
    } catch (...) {
        // Said to the owner below; what failed (the service or the clipboard) adds nothing.
        outcome.reset();
    }
    // Has to come before any use of a member or of the widget as a toast's parent, on the failure
    // path as well as on success.
    if (!alive)
        co_return;
    if (!outcome) {
        KorvaToast::show(this, ToastSpec { kCopyFailed, ToastSeverity::Error, std::chrono::milliseconds(4000) });
        co_return;
    }
    if (*outcome == LinkCopyOutcome::inactive) {
        KorvaToast::show(this, ToastSpec { kLinkNoLongerActive, ToastSeverity::Warning, std::chrono::milliseconds(6000) });
        co_return;
    }
    // Any outcome other than inactive counts as copied. The flag changes the button's label and
    // icon until the timer clears it.
    m_linkCopied = true;
    m_linkCopiedTimer->start();
    refresh();
}

} // namespace korvane

#include "moc_link_access_section.cpp"
