/*
 * Draws one card whose content follows the state of a cubit: the link form, the file's facts, a
 * download's progress, its end, or an error. User actions call the cubit, its stateChanged signal
 * reaches onStateChanged(), which first reacts to the new state, and render() then replaces the
 * whole view. What must outlive a view, such as the typed link, the password and its error, is
 * therefore held by the page and put back when the next view is built. A folder, or a link whose
 * status must be explained, is handed to a share page pushed on top, while this page returns to
 * its form. The page works both as a router page, with an arrow of its own to leave, and as a page
 * pushed over another.
 */
#include "features/sharing/presentation/public_link_landing_page.h"

#include "core/common/file_name_bytes.h"
#include "core/common/clock.h"
#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "design_system/color/color_scheme.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_text_field.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/app_icon.h"
#include "design_system/support/keyboard_focus.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/app_snackbar.h"
#include "design_system/navigation/back_keys.h"
#include "design_system/navigation/pushed_page.h"
#include "features/sharing/application/public_consumer_cubit.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/domain/public_file_kind.h"
#include "features/sharing/presentation/public_share_consumer_page.h"
#include "features/sharing/presentation/share_chrome.h"
#include "features/sharing/presentation/share_visuals.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

TextLabel* centredLandingText(const QString& text, TextLevel level, TextTone tone, QWidget* parent)
{
    auto* label = TextLabel::paragraph(text, level, tone, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Shared body of the done and error views. Callers append their button through view->layout(), so
// the layout set here must stay the view's own top layout.
QWidget* landingDiscView(AppIconGlyph glyph, const QColor& accent, qreal alpha, const QString& title,
    const QString& message, QWidget* parent)
{
    auto* view = new QWidget(parent);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    column->addWidget(new ShareIconTile(glyph, 72, 36, accent, withAlpha(accent, alpha), 36, view), 0, Qt::AlignHCenter);
    auto* heading = centredLandingText(title, TextLevel::titleLarge, TextTone::standard, view);
    heading->setObjectName(QStringLiteral("landing-title"));
    makeBold(heading);
    column->addWidget(heading);
    column->addWidget(centredLandingText(message, TextLevel::bodyMedium, TextTone::muted, view));
    return view;
}

// A navigation of the router ("Se connecter") leaves the pushed pages first, or they would
// stay over the page it shows.
PublicPagesContext closingPushedPages(PublicPagesContext context, QWidget* anchor)
{
    // An empty callback stays empty rather than being wrapped, since showEvent() tests it to
    // decide whether a way out exists.
    if (!context.go)
        return context;
    // The lambda captures the old callback before context.go is overwritten, so it calls that one
    // and not itself. The window is held by a QPointer because the callback can be kept longer
    // than the window lives.
    context.go = [go = context.go, window = QPointer<QWidget>(anchor->window())](const QString& location) {
        PushedPage::dismissAll(window);
        go(location);
    };
    return context;
}

} // namespace

PushedPage* PublicLinkLandingPage::pushOver(QWidget* from, const PublicPagesContext& context)
{
    if (!from || !from->window())
        return nullptr;
    auto* page = new PublicLinkLandingPage(closingPushedPages(context, from));
    // Set before the push, because showEvent() reads it: a page shown without the flag would add
    // the arrow meant for the router's page.
    page->m_pushed = true;
    return PushedPage::push(from, page);
}

// Leaves m_linkText alone, so the form comes back with the link in it. The fields are cleared
// before the reset, which can redraw the page at once. A leftover m_checking would make the next
// load's error pass for a refused password, and would keep a folder from being handed over.
void PublicLinkLandingPage::backToForm()
{
    m_passwordText.clear();
    m_passwordError.reset();
    m_checking = false;
    m_cubit->reset();
}

// The token is taken by value because the caller reads it from the cubit's current state, which
// the reset below replaces before the token is used.
void PublicLinkLandingPage::handOver(QString token)
{
    // The form waits under the share page with the link still in its field.
    backToForm();
    // The context is wrapped again with this page's own window, so that a navigation from the
    // share page closes what is pushed there first.
    PushedPage::push(this, new PublicShareConsumerPage(closingPushedPages(m_context, this), token));
}

// The datasource is dereferenced here, so the context must carry one.
PublicLinkLandingPage::PublicLinkLandingPage(const PublicPagesContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_cubit(std::make_unique<PublicConsumerCubit>(*context.datasource, context.save))
{
    setObjectName(QStringLiteral("public-link-landing"));
    const ColorScheme colors = AppTheme::of(parent).colors();
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colors.surfaceContainerLowest);
    setPalette(palette);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner page follows the viewport's size, which gives the stretches below some spare room
    // to share out; when the content is taller, it scrolls.
    scroll->setWidgetResizable(true);
    // Lets the colour set on this page show through the scroll area.
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget(scroll);
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(24, 32, 24, 32);
    m_column = new QWidget(page);
    // A starting value: resizeEvent() replaces it with a width worked out from the page's own.
    m_column->setMaximumWidth(520);
    auto* stack = new QVBoxLayout(m_column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(24);
    auto* brand = new ShareBrandHeader(m_column);
    brand->setAccessibleName(QStringLiteral("Korvane"));
    stack->addWidget(brand);
    m_card = new ShareSurface(
        ShareSurface::Look { colors.surface, withAlpha(colors.outlineVariant, 0.5), 16, true }, m_column);
    m_card->setObjectName(QStringLiteral("landing-card"));
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(28, 28, 28, 28);
    stack->addWidget(m_card);
    stack->addWidget(new ShareFooter(m_column));
    auto* vertical = new QVBoxLayout;
    // Spare height is split one part above and two below, so the card sits a little above the
    // middle: with 300 pixels to spare, 100 go above and 200 below.
    vertical->addStretch(1);
    vertical->addWidget(m_column);
    vertical->addStretch(2);
    // With 100 shares against one on each side, the column gets nearly all the width until its
    // maximum stops it, and is centred beyond that.
    centring->addStretch(1);
    centring->addLayout(vertical, 100);
    centring->addStretch(1);
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    connect(m_cubit.get(), &PublicConsumerCubit::stateChanged, this, &PublicLinkLandingPage::onStateChanged);
    // Nothing has been signalled yet, so the first view is drawn by hand. This needs m_card and
    // m_cardLayout, created above.
    render();
}

PublicLinkLandingPage::~PublicLinkLandingPage()
{
    // The loads and downloads are started without keeping their tasks, so this is where the page
    // tells the cubit it is leaving, before the members are destroyed.
    m_cubit->close();
}

void PublicLinkLandingPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_column->setMaximumWidth(columnWidthFor(event->size().width()));
}

// The arrow is added here and not in the constructor because pushOver() sets m_pushed after
// construction. A page can be shown several times, hence the flag that keeps it to one arrow.
void PublicLinkLandingPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_pushed && !m_wayOutAdded && m_context.go)
        addWayOut();
}

// The router's page has nothing under it to go back to: its arrow leaves for the
// application's start, which is the files with a session and the sign-in screen without.
void PublicLinkLandingPage::addWayOut()
{
    m_wayOutAdded = true;
    // Flat over the body, which extends behind it.
    auto* leave = new QToolButton(this);
    leave->setObjectName(QStringLiteral("landing-leave"));
    leave->setAutoRaise(true);
    leave->setToolTip(QStringLiteral("Retour"));
    leave->setAccessibleName(QStringLiteral("Retour"));
    leave->setIcon(AppIcon::icon(AppIconGlyph::ArrowBack, 20, AppTheme::of(this).colors().onSurface));
    leave->setIconSize(QSize(20, 20));
    leave->setFixedSize(36, 36);
    leave->setCursor(Qt::PointingHandCursor);
    // The lambda carries its own copy of the callback, so it doesn't read the page during a
    // navigation that may remove it.
    const auto go = m_context.go;
    connect(leave, &QToolButton::clicked, this, [go] { go(QStringLiteral("/")); });
    // Placed by hand outside the layout, so it keeps this position when the page is resized, and
    // raised to stay above the scroll area.
    leave->move(16, 10);
    leave->raise();
    // Made while the page shows, after its children were shown.
    leave->show();
    // Answers true after clicking the arrow, and false without doing anything when the arrow is
    // gone or hidden. The QPointer covers a handler that is called after the button was deleted.
    BackKeys::attach(this, [leave = QPointer<QToolButton>(leave)] {
        if (!leave || !leave->isVisible())
            return false;
        leave->click();
        return true;
    });
}

// Can be entered again from within itself, when a reaction below changes the cubit's state before
// returning. The serial detects this: if the outer call holds 5 and a reload signals at once, the
// inner call takes 6 and draws, and the outer one sees 5 against 6 and skips its render.
void PublicLinkLandingPage::onStateChanged()
{
    const int serial = ++m_stateSerial;
    if (const auto* ready = m_cubit->as<PublicMetadataReady>()) {
        // Read before it is cleared: the answer to a password check must stay on this page,
        // whereas a plain load may be handed over.
        const bool checked = m_checking;
        m_lastToken = ready->token;
        m_checking = false;
        // Without a session the error is kept, since this same state also arrives from the reload
        // after a refused password, and the field must then show why.
        if (ready->session)
            m_passwordError.reset();
        // A folder is browsed, and a closed link explained, by the share page; a file
        // stays here for its download.
        if (!checked && !ready->session
            && (ready->metadata.isFolder || publicLinkOpensOnStatus(ready->metadata, m_context.clock->nowUtc()))) {
            handOver(ready->token);
            // The hand-over has reset the cubit and so drawn the form; ready points into the
            // replaced state and must not be read any more.
            return;
        }
    } else if (const auto* error = m_cubit->as<PublicError>(); error && m_checking) {
        // Only an error that answers a password check is handled here. Any other falls through to
        // render(), which shows the error view.
        m_checking = false;
        if (m_lastToken) {
            // Read before the reload below, which can replace the state that error points to.
            const FailureKind kind = error->failure.kind();
            m_passwordError = kind == FailureKind::Auth || kind == FailureKind::Forbidden
                ? QStringLiteral("Mot de passe incorrect")
                : QStringLiteral("Vérification impossible. Réessayez.");
            // Loading the link again brings back the metadata view with its password field, where
            // m_passwordError and the typed password are shown, instead of leaving the visitor on
            // the error view.
            fireAndForget(m_cubit->loadFromTokenOrUrl(*m_lastToken), QStringLiteral("rechargement du lien"));
        }
    } else if (m_cubit->is<PublicDownloaded>()) {
        AppSnackbar::success(this, QStringLiteral("Téléchargement lancé"));
    }
    // A reaction that moved the holder on has drawn the newer state already.
    if (serial == m_stateSerial)
        render();
}

void PublicLinkLandingPage::render()
{
    if (m_view) {
        // Whether the keyboard's ring goes on to the next view's way forward; a view
        // without one (the progress) keeps the answer for the view after it.
        QWidget* focused = QApplication::focusWidget();
        if (focused && m_view->isAncestorOf(focused))
            m_keyboardRing = KeyboardFocusRing::wasReachedByKeyboard(focused);
        // Hidden at once so that two views never share the card, but deleted later: the change of
        // state often starts in a click on one of this view's own buttons, whose signal is still
        // being delivered.
        m_view->hide();
        m_view->deleteLater();
    }
    const PublicConsumerState& state = m_cubit->state();
    if (std::holds_alternative<PublicInitial>(state)) {
        m_view = inputForm();
    } else if (std::holds_alternative<PublicMetadataReady>(state)) {
        m_view = metadataView();
    } else if (std::holds_alternative<PublicDownloading>(state)) {
        m_view = progressView();
    } else if (std::holds_alternative<PublicDownloaded>(state)) {
        m_view = doneView();
    } else if (std::holds_alternative<PublicError>(state)) {
        m_view = errorView();
    } else {
        // States not matched above, such as a load under way, show a ring alone. They leave
        // m_checking untouched, so a password check survives them until its answer comes.
        m_view = new QWidget(m_card);
        auto* box = new QVBoxLayout(m_view);
        box->setContentsMargins(0, 40, 0, 40);
        auto* ring = new ProgressRing(36, m_view);
        ring->setObjectName(QStringLiteral("landing-loading"));
        box->addWidget(ring, 0, Qt::AlignHCenter);
    }
    m_cardLayout->addWidget(m_view);
    // Drawn while a page lies over this one (a hand-over), the view must still show when
    // that page goes: a child added later is otherwise shown only by a queued call.
    m_view->show();
}

void PublicLinkLandingPage::open()
{
    fireAndForget(m_cubit->loadFromTokenOrUrl(m_linkText), QStringLiteral("ouverture du lien colle"));
}

QWidget* PublicLinkLandingPage::inputForm()
{
    auto* form = new QWidget(m_card);
    form->setObjectName(QStringLiteral("landing-input"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = new TextLabel(QStringLiteral("Ouvrir un lien partage"), TextLevel::titleLarge, TextTone::standard, form);
    makeBold(title);
    column->addWidget(title);
    column->addWidget(new TextLabel(QStringLiteral("Collez le lien reçu ou son token."), TextLevel::bodyMedium,
        TextTone::muted, form));
    auto* field = new AppTextField(AppTextFieldVariant::Text, form);
    field->setObjectName(QStringLiteral("landing-link"));
    field->setHint(QStringLiteral("https://.../p/...  ou  abc123..."));
    field->setPrefixIcon(AppIconGlyph::Link);
    // Filled before textChanged is connected, so restoring the link is not taken for typing.
    field->setText(m_linkText);
    field->setAutofocus(true);
    column->addWidget(field);
    auto* button = new AppButton(QStringLiteral("Ouvrir"), AppButtonVariant::Primary, form);
    button->setObjectName(QStringLiteral("landing-open"));
    button->setLeadingIcon(AppIconGlyph::ArrowForward);
    button->setFullWidth(true);
    button->setFixedHeight(48);
    button->setEnabled(!m_linkText.trimmed().isEmpty());
    column->addWidget(button);
    // The form is the context of these connections, so they end with it and a replaced form can no
    // longer act on the page.
    connect(field, &AppTextField::textChanged, form, [this, button](const QString& text) {
        m_linkText = text;
        button->setEnabled(!text.trimmed().isEmpty());
    });
    // Enter reaches the field even while the button is disabled, so the test for a blank link is
    // repeated here.
    connect(field, &AppTextField::submitted, form, [this](const QString&) {
        if (!m_linkText.trimmed().isEmpty())
            open();
    });
    connect(button, &AppButton::clicked, form, [this] { open(); });
    return form;
}

// Must be called in the PublicMetadataReady state: the cast is dereferenced unchecked. The
// references below point into that state and serve just to build the view; the download lambda
// captures the page alone.
QWidget* PublicLinkLandingPage::metadataView()
{
    const PublicMetadataReady& ready = *m_cubit->as<PublicMetadataReady>();
    const PublicLinkMetadata& metadata = ready.metadata;
    auto* view = new QWidget(m_card);
    view->setObjectName(QStringLiteral("landing-metadata"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const PublicFileFamily family = publicFileFamily(metadata.name, metadata.mimeType);
    const QColor tint = publicFileColor(family, this);
    auto* tile = new ShareIconTile(publicFileGlyph(family), 96, 48, tint, withAlpha(tint, 0.12), 16, view);
    tile->setAccessibleName(publicTypeLabel(metadata.name, metadata.mimeType) + QStringLiteral(" : ") + displayName(metadata.name));
    column->addWidget(tile, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    auto* name = new ShareElidedLabel(metadata.name, TextLevel::titleLarge, TextTone::standard, 2, view);
    name->setObjectName(QStringLiteral("landing-name"));
    name->setAlignment(Qt::AlignCenter);
    makeBold(name);
    column->addWidget(name);
    QString facts = publicTypeLabel(metadata.name, metadata.mimeType);
    // An unknown size leaves the type on its own, without the separator.
    if (metadata.sizeBytes)
        facts += QStringLiteral("  •  ") + formatBytes(*metadata.sizeBytes);
    auto* factsLabel = centredLandingText(facts, TextLevel::bodyMedium, TextTone::muted, view);
    factsLabel->setObjectName(QStringLiteral("landing-facts"));
    column->addWidget(factsLabel);
    // Worked out once, in UTC, for the chip's text, icon and colour as well as the download
    // button. The date itself is shown in local time.
    const bool expired = metadata.isExpired(m_context.clock->nowUtc());
    if (metadata.expiresAt) {
        column->addSpacing(6);
        const ColorScheme colors = AppTheme::of(this).colors();
        auto* chip = new ShareSurface(ShareSurface::Look { colors.surfaceContainerHigh, QColor(), 14, false }, view);
        chip->setObjectName(QStringLiteral("landing-expiry"));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(6);
        auto* icon = new QLabel(chip);
        const QColor tone = expired ? colors.error : colors.onSurfaceVariant;
        icon->setPixmap(AppIcon::pixmap(
            expired ? AppIconGlyph::ErrorOutline : AppIconGlyph::Schedule, 16, tone, devicePixelRatioF()));
        row->addWidget(icon);
        const QString text = expired ? QStringLiteral("Lien expire")
                                     : QStringLiteral("Expire le ")
                + metadata.expiresAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        auto* label = new TextLabel(text, TextLevel::bodySmall, expired ? TextTone::error : TextTone::muted, chip);
        label->setObjectName(QStringLiteral("landing-expiry-text"));
        row->addWidget(label);
        column->addWidget(chip, 0, Qt::AlignHCenter);
    }
    column->addSpacing(16);
    // The password comes before the rights: until a session exists the visitor sees the field,
    // even when the link turns out to forbid downloads.
    if (metadata.passwordRequired && !ready.session) {
        column->addWidget(passwordSection());
    } else if (effectiveRights(metadata).download) {
        auto* download = new AppButton(QStringLiteral("Télécharger"), AppButtonVariant::Primary, view);
        download->setObjectName(QStringLiteral("landing-download"));
        download->setLeadingIcon(AppIconGlyph::Download);
        download->setFullWidth(true);
        download->setFixedHeight(50);
        // Once expired, the button stays visible but disabled, and keyboardTo() then leaves the
        // focus where it is.
        download->setEnabled(!expired);
        connect(download, &AppButton::clicked, view,
            [this] { fireAndForget(m_cubit->download(), QStringLiteral("telechargement du lien")); });
        column->addWidget(download);
        // The field that held the keyboard (the link, the password) went with its view:
        // Entrée downloads.
        keyboardTo(download);
    } else {
        const ColorScheme colors = AppTheme::of(this).colors();
        auto* notice = new ShareSurface(ShareSurface::Look { colors.surfaceContainerHighest, QColor(), 12, false }, view);
        notice->setObjectName(QStringLiteral("landing-download-disabled"));
        auto* row = new QHBoxLayout(notice);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        auto* icon = new QLabel(notice);
        icon->setPixmap(AppIcon::pixmap(AppIconGlyph::Block, 20, colors.onSurfaceVariant, devicePixelRatioF()));
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(TextLabel::paragraph(
                           QStringLiteral("Le téléchargement est désactivé pour ce lien par son propriétaire."),
                           TextLevel::bodyMedium, TextTone::muted, notice),
            1);
        column->addWidget(notice);
    }
    return view;
}

// Created under the card, then moved under the metadata view when added to its layout, so it is
// deleted together with that view.
QWidget* PublicLinkLandingPage::passwordSection()
{
    auto* section = new QWidget(m_card);
    section->setObjectName(QStringLiteral("landing-password-section"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* line = new QHBoxLayout;
    line->addStretch(1);
    auto* lock = new QLabel(section);
    lock->setPixmap(AppIcon::pixmap(
        AppIconGlyph::Lock, 16, AppTheme::of(this).colors().onSurfaceVariant, devicePixelRatioF()));
    line->addWidget(lock);
    line->addWidget(
        new TextLabel(QStringLiteral("Lien protege par mot de passe"), TextLevel::bodyMedium, TextTone::variant, section));
    line->addStretch(1);
    column->addLayout(line);
    auto* field = new AppTextField(AppTextFieldVariant::Password, section);
    field->setObjectName(QStringLiteral("landing-password"));
    field->setLabel(QStringLiteral("Mot de passe"));
    field->setPrefixIcon(AppIconGlyph::Key);
    // Text and error are restored before textChanged is connected. In the other order, refilling
    // the field could count as typing and wipe the error about to be shown.
    field->setText(m_passwordText);
    if (m_passwordError)
        field->setErrorText(*m_passwordError);
    field->setAutofocus(true);
    column->addWidget(field);
    auto* button = new AppButton(QStringLiteral("Acceder"), AppButtonVariant::Primary, section);
    button->setObjectName(QStringLiteral("landing-password-submit"));
    button->setLeadingIcon(AppIconGlyph::LockReset);
    button->setFullWidth(true);
    button->setFixedHeight(50);
    button->setEnabled(!m_passwordText.isEmpty());
    column->addWidget(button);
    // Typing drops the error from the page as well as the field, so that a later rebuild doesn't
    // bring it back. Unlike the link, the password isn't trimmed: a single space is enough to
    // enable the button.
    connect(field, &AppTextField::textChanged, section, [this, field, button](const QString& text) {
        m_passwordText = text;
        button->setEnabled(!text.isEmpty());
        if (m_passwordError) {
            m_passwordError.reset();
            field->setErrorText({});
        }
    });
    connect(field, &AppTextField::submitted, section, [this](const QString&) { submitPassword(); });
    connect(button, &AppButton::clicked, section, [this] { submitPassword(); });
    return section;
}

void PublicLinkLandingPage::submitPassword()
{
    // Enter in an empty field ends here; the disabled button does not stop it.
    if (m_passwordText.isEmpty())
        return;
    m_passwordError.reset();
    // Raised before the call, because the cubit may answer before it returns and onStateChanged()
    // needs the flag to recognise that answer.
    m_checking = true;
    fireAndForget(m_cubit->submitPassword(m_passwordText), QStringLiteral("mot de passe du lien colle"));
}

// Called while a view is being built, when the button is not visible yet. The zero timer puts the
// focus off until the event loop runs again, after render() has added and shown the view.
void PublicLinkLandingPage::keyboardTo(AppButton* button)
{
    // Rather than left on the page, where only Tab finds the button; never taken from
    // another window or page the keyboard went to meanwhile.
    QPointer<AppButton> next(button);
    QPointer<PublicLinkLandingPage> page(this);
    // Worked out now, from what render() noted about the previous view, and not in the timer, when
    // a later render may have changed it.
    const Qt::FocusReason reason = KeyboardFocusRing::reasonKeeping(m_keyboardRing);
    // The button is the timer's context, so the call is dropped if another render deletes the
    // button first. Focus on nothing, on this page, inside it or on one of its ancestors counts as
    // free to take.
    QTimer::singleShot(0, button, [next, page, reason] {
        QWidget* focused = QApplication::focusWidget();
        const bool ours = !focused || focused == page || (page && page->isAncestorOf(focused))
            || (page && focused->isAncestorOf(page));
        if (next && page && ours && next->isVisible() && next->isEnabled())
            next->setFocus(reason);
    });
}

// Built anew for each state signalled during the download. It has no button, so it asks for no
// focus.
QWidget* PublicLinkLandingPage::progressView()
{
    const PublicDownloading& progress = *m_cubit->as<PublicDownloading>();
    auto* view = new QWidget(m_card);
    view->setObjectName(QStringLiteral("landing-progress"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(14);
    auto* title = new TextLabel(QStringLiteral("Telechargement en cours"), TextLevel::titleMedium, TextTone::standard, view);
    makeBold(title);
    column->addWidget(title);
    auto* bar = new QProgressBar(view);
    bar->setObjectName(QStringLiteral("landing-progress-bar"));
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    const ColorScheme colors = AppTheme::of(this).colors();
    // A radius of 4 is half the bar's height of 8, which gives round ends.
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 4px; background: %1; }"
                                      "QProgressBar::chunk { border-radius: 4px; background: %2; }")
                           .arg(colors.surfaceContainerHighest.name(), colors.primary.name()));
    // A total below 1 means the size isn't known. Otherwise the bar counts in thousandths, which
    // keeps large byte counts out of its int range: 3000 of 4000 bytes gives 0.75, so 750. The
    // clamp holds 5000 of 4000 at 1000.
    if (progress.total >= 1) {
        bar->setRange(0, 1000);
        bar->setValue(int(std::clamp(double(progress.received) / double(progress.total), 0.0, 1.0) * 1000));
    } else {
        bar->setRange(0, 0); // moving without a value
    }
    column->addWidget(bar);
    // Uses the same limit as the bar, so the text and the moving bar change over together.
    const QString text = progress.total < 1 ? QStringLiteral("Preparation...")
                                            : formatBytes(progress.received) + QStringLiteral(" / ") + formatBytes(progress.total);
    auto* label = centredLandingText(text, TextLevel::bodySmall, TextTone::muted, view);
    label->setObjectName(QStringLiteral("landing-progress-text"));
    column->addWidget(label);
    return view;
}

QWidget* PublicLinkLandingPage::doneView()
{
    auto* view = landingDiscView(AppIconGlyph::Check, AppTheme::of(this).colors().primary, 0.12,
        QStringLiteral("Telechargement lance"), QStringLiteral("Verifiez vos telechargements."), m_card);
    view->setObjectName(QStringLiteral("landing-done"));
    auto* again = new AppButton(QStringLiteral("Ouvrir un autre lien"), AppButtonVariant::Text, view);
    again->setObjectName(QStringLiteral("landing-again"));
    view->layout()->addWidget(again);
    view->layout()->setAlignment(again, Qt::AlignHCenter);
    // Unlike backToForm(), this also clears the link, as another one is wanted. Both texts go
    // before the reset, since the form is rebuilt from m_linkText.
    connect(again, &AppButton::clicked, view, [this] {
        m_linkText.clear();
        m_passwordText.clear();
        m_cubit->reset();
    });
    // The download button that held the keyboard went with its view.
    keyboardTo(again);
    return view;
}

QWidget* PublicLinkLandingPage::errorView()
{
    auto* view = landingDiscView(AppIconGlyph::LinkOff, AppTheme::of(this).colors().error, 0.10,
        QStringLiteral("Lien indisponible"),
        QStringLiteral("Ce lien de partage est invalide, a expire, ou n'est plus disponible."), m_card);
    view->setObjectName(QStringLiteral("landing-error"));
    auto* retry = new AppButton(QStringLiteral("Réessayer"), AppButtonVariant::Secondary, view);
    retry->setObjectName(QStringLiteral("landing-retry"));
    view->layout()->addWidget(retry);
    view->layout()->setAlignment(retry, Qt::AlignHCenter);
    // Goes back to the form with the link still filled in, so that it can be corrected or opened
    // again; it does not reload by itself.
    connect(retry, &AppButton::clicked, view, [this] { backToForm(); });
    keyboardTo(retry);
    return view;
}

} // namespace korvane

#include "moc_public_link_landing_page.cpp"
