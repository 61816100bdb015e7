/*
 * Shows one file's preview as a page, with actions in its bar and an information dialog. open()
 * builds the page, puts it on screen and starts the cubit's load; each state the cubit reports
 * goes through render(), which swaps the content widget for a ring, a picture, a notice or an
 * error. Raster pictures take one more step: showReady leaves a ring up while decodeInto works,
 * and that coroutine sets the final content itself. For office documents a second state holder,
 * the item's permission, drives the editor button in the bar independently of the content.
 */
#include "features/preview/presentation/preview_page.h"

#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/empty_state.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/untrusted_images.h"
#include "design_system/toast/app_snackbar.h"
#include "error_views/app_error_state_view.h"
#include "features/docs/application/docs_session_cubit.h"
#include "features/files/application/item_action.h"
#include "features/preview/presentation/pdf_reader_page.h"
#include "features/preview/presentation/preview_image_decoding.h"
#include "features/preview/presentation/zoomable_view.h"
#include "features/shell/presentation/rail_auto_hide_scope.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace korvane {

namespace {

QWidget* centredRing(QWidget* parent)
{
    auto* host = new QWidget(parent);
    host->setObjectName(QStringLiteral("previewLoading"));
    auto* layout = new QVBoxLayout(host);
    layout->addStretch();
    layout->addWidget(new ProgressRing(36, host), 0, Qt::AlignHCenter);
    layout->addStretch();
    return host;
}

QWidget* previewInfoRow(const QString& label, const QString& value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* name = new TextLabel(label, TextLevel::bodySmall, TextTone::muted, row);
    // Each row has its own layout, so the fixed label width is what lines the values up.
    name->setFixedWidth(80);
    auto* text = new TextLabel(value, row);
    // A file name that holds HTML tags is shown as typed instead of being rendered.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setWordWrap(true);
    layout->addWidget(name, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return row;
}

} // namespace

// ViewerPage reads item.name before item is moved into m_item; the kind and the office flag are
// read from m_item, since item is then moved from. deps.previews must not be null, as it is
// dereferenced for the cubit.
PreviewPage::PreviewPage(PreviewPageDependencies deps, DriveItem item, QWidget* parent)
    : ViewerPage(item.name, parent)
    , m_deps(std::move(deps))
    , m_item(std::move(item))
    , m_kind(previewKindOf(m_item.mimeType))
    , m_office(isOfficeMime(m_item.mimeType))
    , m_cubit(new PreviewCubit(*m_deps.previews, m_deps.connectivity, {}, this))
    , m_contentHost(new QWidget())
{
    setObjectName(QStringLiteral("previewPage"));
    // A photograph gets the dark page from the start; showError and the refused-picture branch of
    // decodeInto turn it off again.
    setDark(m_kind == PreviewKind::image);
    auto* hostLayout = new QVBoxLayout(m_contentHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    // The content host goes into the body once, wrapped or bare; setContent later changes just
    // what is inside it.
    if (m_deps.rail)
        bodyLayout()->addWidget(new RailAutoHideScope(*m_deps.rail, m_contentHost, body()));
    else
        bodyLayout()->addWidget(m_contentHost);
    // Needed for an office document that has an editor to open. Without a permission holder, the
    // editor button is never adjusted and keeps the look buildActions gave it.
    if (m_office && m_deps.openDocsEditor && m_deps.makeItemPermission)
        m_permission = m_deps.makeItemPermission();
    // Comes before the permission block because followPermission returns at once while there is no
    // editor button to adjust.
    buildActions();
    if (m_permission) {
        // Subscribed first, drawn once for the initial state, and resolved last, so that a quick
        // answer is not missed.
        connect(m_permission.get(), &StateHolderBase::stateChanged, this, &PreviewPage::followPermission);
        followPermission();
        fireAndForget(m_permission->resolve(m_item.driveId, m_item.id), QStringLiteral("preview"));
    }
    connect(m_cubit, &StateHolderBase::stateChanged, this, &PreviewPage::render);
    render();
}

PreviewPage::~PreviewPage()
{
    // Closed in the destructor body, while the page's members still exist.
    m_cubit->close();
}

PreviewPage* PreviewPage::open(QWidget* context, PreviewPageDependencies deps, DriveItem item)
{
    auto* page = new PreviewPage(std::move(deps), std::move(item));
    // Named in full because the static open of this class hides the inherited one.
    page->ViewerPage::open(context);
    // The arguments come from the page's own item, since the parameter has been moved from.
    fireAndForget(page->m_cubit->load(page->m_item.driveId, page->m_item.id, page->m_item.mimeType, page->m_item.size),
        QStringLiteral("preview"));
    return page;
}

void PreviewPage::buildActions()
{
    // The order of these blocks is the order in which the actions are added to the bar.
    if (m_office && m_deps.openDocsEditor) {
        m_editorAction = addAction(
            AppIconGlyph::Document, QStringLiteral("Modifier (OnlyOffice / Collabora)"), QStringLiteral("previewEditor"));
        connect(m_editorAction, &QAbstractButton::clicked, this, &PreviewPage::openEditor);
    }
    // Lower-cased so that Application/PDF matches too; a missing type becomes an empty string,
    // which does not.
    const QString mime = m_item.mimeType.value_or(QString()).toLower();
    if (mime == u"application/pdf" || m_office) {
        AppIconButton* read
            = addAction(AppIconGlyph::Pdf, QStringLiteral("Lire le document"), QStringLiteral("previewRead"));
        connect(read, &QAbstractButton::clicked, this, [this] { PdfReaderPage::open(this, m_deps, m_item); });
    }
    // An image gets no external button in the bar; one appears in the page itself when the picture
    // is refused for its dimensions.
    if (m_kind != PreviewKind::image && m_deps.openExternally) {
        AppIconButton* external = addAction(AppIconGlyph::OpenInNew, QStringLiteral("Ouvrir avec une application externe"),
            QStringLiteral("previewExternal"));
        connect(external, &QAbstractButton::clicked, this, &PreviewPage::openExternally);
    }
    AppIconButton* info
        = addAction(AppIconGlyph::InfoOutline, QStringLiteral("Informations"), QStringLiteral("previewInfo"));
    connect(info, &QAbstractButton::clicked, this, &PreviewPage::showInfo);
}

void PreviewPage::setContent(QWidget* content)
{
    // Deferred deletion lets a signal the old widget is still handling finish first.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_contentHost->layout()->addWidget(content);
}

void PreviewPage::render()
{
    const PreviewState& state = m_cubit->state();
    if (std::holds_alternative<PreviewInitial>(state) || std::holds_alternative<PreviewLoading>(state)) {
        setContent(centredRing(m_contentHost));
    } else if (const auto* ready = std::get_if<PreviewReady>(&state)) {
        showReady(*ready);
    } else if (std::holds_alternative<PreviewUnsupported>(state)) {
        setContent(unsupportedView());
    } else if (const auto* tooLarge = std::get_if<PreviewTooLarge>(&state)) {
        setContent(tooLargeView(*tooLarge));
    } else if (const auto* error = std::get_if<PreviewError>(&state)) {
        showError(error->failure);
    }
}

void PreviewPage::showError(const Failure& failure)
{
    // The error view is drawn in the theme's colours: a photograph's black page would
    // swallow its text.
    setDark(false);
    auto* view = new AppErrorStateView(failure, m_contentHost);
    view->setObjectName(QStringLiteral("previewError"));
    setContent(view);
}

// Made without a parent: the caller hands it to a layout or to an EmptyState. It is Primary when
// it is the one action offered, and Text when it sits under the editor button.
QWidget* PreviewPage::externalButton(bool primary)
{
    auto* button = new AppButton(QStringLiteral("Ouvrir avec une application externe"),
        primary ? AppButtonVariant::Primary : AppButtonVariant::Text);
    button->setObjectName(QStringLiteral("previewExternalButton"));
    button->setLeadingIcon(AppIconGlyph::OpenInNew);
    connect(button, &QAbstractButton::clicked, this, &PreviewPage::openExternally);
    return button;
}

// With an editor hooked up, an office document offers editing first and the external application
// second. Other files offer the external application alone, or no button when there is no opener.
QWidget* PreviewPage::unsupportedView()
{
    if (m_office && m_deps.openDocsEditor) {
        auto* actions = new QWidget();
        auto* column = new QVBoxLayout(actions);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* edit = new AppButton(QStringLiteral("Modifier dans l'éditeur"), AppButtonVariant::Primary);
        edit->setObjectName(QStringLiteral("previewEditorButton"));
        edit->setLeadingIcon(AppIconGlyph::Document);
        connect(edit, &QAbstractButton::clicked, this, &PreviewPage::openEditor);
        column->addWidget(edit, 0, Qt::AlignHCenter);
        if (m_deps.openExternally)
            column->addWidget(externalButton(false), 0, Qt::AlignHCenter);
        auto* view = new EmptyState(AppIconGlyph::Document, QStringLiteral("Document bureautique"),
            QStringLiteral("Modifiez ce document dans l'éditeur intégré, ou ouvrez-le avec une application de votre "
                           "poste."),
            actions, m_contentHost);
        view->setObjectName(QStringLiteral("previewOffice"));
        return view;
    }
    auto* view = new EmptyState(AppIconGlyph::Visibility, QStringLiteral("Aperçu indisponible"),
        QStringLiteral("Téléchargez le fichier pour l'ouvrir avec votre application native."),
        m_deps.openExternally ? externalButton(true) : nullptr, m_contentHost);
    view->setObjectName(QStringLiteral("previewUnsupported"));
    return view;
}

QWidget* PreviewPage::tooLargeView(const PreviewTooLarge& tooLarge)
{
    QWidget* action = nullptr;
    if (m_deps.openExternally) {
        // The cast holds because externalButton builds an AppButton; it must keep doing so, as its
        // declared type, QWidget, has no setSize.
        auto* button = static_cast<AppButton*>(externalButton(true));
        button->setSize(AppButtonSize::Medium);
        action = button;
    }
    auto* view = new EmptyState(AppIconGlyph::Image, QStringLiteral("Fichier trop volumineux pour l'aperçu"),
        QStringLiteral("Ce fichier dépasse la taille maximale d'aperçu (") + formatPreviewBytes(tooLarge.limit)
            + QStringLiteral("). Ouvrez-le avec une application de votre poste."),
        action, m_contentHost);
    view->setObjectName(QStringLiteral("previewTooLarge"));
    return view;
}

// Differs from tooLargeView in what was exceeded: here it is what the picture announces about
// itself, found while decoding, so even a file of few bytes can end up on this notice.
QWidget* PreviewPage::pictureRefusedView()
{
    QWidget* action = nullptr;
    if (m_deps.openExternally) {
        auto* button = static_cast<AppButton*>(externalButton(true));
        button->setSize(AppButtonSize::Medium);
        action = button;
    }
    auto* view = new EmptyState(AppIconGlyph::Image, QStringLiteral("Image trop grande pour être affichée"),
        QStringLiteral("Ses dimensions dépassent ce que l'aperçu peut afficher. Ouvrez le fichier avec une "
                       "application de votre poste."),
        action, m_contentHost);
    view->setObjectName(QStringLiteral("previewPictureRefused"));
    return view;
}

void PreviewPage::showReady(const PreviewReady& ready)
{
    // Kinds other than svg are decoded as raster pictures, with a ring shown meanwhile. The bytes
    // are passed by value because the state they belong to may be replaced before decoding ends.
    if (ready.kind != PreviewKind::svg) {
        setContent(centredRing(m_contentHost));
        fireAndForget(decodeInto(ready.bytes, ready.kind == PreviewKind::image), QStringLiteral("preview decode"));
        return;
    }
    // Only the renderer reads the file: it runs no script and fetches nothing, and a
    // file that points at pictures outside itself is not drawn at all.
    auto* renderer = new QSvgRenderer();
    // The tests run left to right, so the source is examined before the renderer loads it. A
    // drawing with an empty default size is refused too, as it gives no size to scale from. The
    // renderer has no parent, so this path must delete it itself.
    if (!isSelfContainedSvg(ready.bytes) || !renderer->load(ready.bytes) || renderer->defaultSize().isEmpty()) {
        delete renderer;
        showError(UnknownFailure(QStringLiteral("Image vectorielle illisible")));
        return;
    }
    auto* view = new ZoomableView(m_contentHost);
    view->setObjectName(QStringLiteral("previewSvg"));
    view->setMargin(16);
    view->setMaxZoom(8);
    view->setBackground(Qt::white);
    view->setSvg(renderer);
    setContent(view);
}

QCoro::Task<> PreviewPage::decodeInto(QByteArray bytes, bool photo)
{
    // The page can be closed during decoding; self is then null and no member may be touched.
    const QPointer<PreviewPage> self(this);
    QCoro::Task<PreviewPicture> decoding = decodePreviewPictureAsync(std::move(bytes));
    const PreviewPicture picture = co_await std::move(decoding);
    if (!self)
        co_return;
    // Tested before the null check below: a refused picture has a null image too and would
    // otherwise be reported as unreadable.
    if (picture.refusedAsTooLarge) {
        // Opening it again would be refused again: the way left is a local application.
        setDark(false);
        setContent(pictureRefusedView());
        co_return;
    }
    const QImage& image = picture.image;
    if (image.isNull()) {
        showError(UnknownFailure(QStringLiteral("Aperçu illisible")));
        co_return;
    }
    auto* view = new ZoomableView(m_contentHost);
    view->setObjectName(QStringLiteral("previewImage"));
    view->setBackground(photo ? QColor(Qt::black) : QColor(Qt::transparent));
    view->setMaxZoom(4);
    view->setImage(image);
    setContent(view);
    // Focus goes to the view once it is in the page, so that key presses reach the picture without
    // a click.
    view->setFocus(Qt::OtherFocusReason);
}

// Connected just where m_deps.openExternally is set, so the callback is called without a test; a
// new caller must check it first.
void PreviewPage::openExternally()
{
    // The opener refuses such a file too; saying so here spares the download notice.
    if (m_item.scanStatus == ScanStatus::Infected || m_item.dlpStatus == DlpStatus::Blocked) {
        AppSnackbar::error(this, kBlockedText);
        return;
    }
    m_deps.openExternally(this, m_item);
}

// The bar's editor button follows the user's right on the file: hidden when the service
// refused to tell (403), disabled until the right is known, and a read-only "consult"
// when the right does not reach edit.
void PreviewPage::followPermission()
{
    if (!m_permission || !m_editorAction)
        return;
    const ItemPermissionState& state = m_permission->state();
    // Just the forbidden error hides the button. Any other error falls through and leaves it
    // visible but disabled, because the state is not a loaded one.
    if (const auto* error = std::get_if<ItemPermissionError>(&state); error && error->forbidden) {
        m_editorAction->hide();
        return;
    }
    // Undoes an earlier hide when a later state is no longer a refusal.
    m_editorAction->show();
    const bool loaded = std::holds_alternative<ItemPermissionLoaded>(state);
    m_editorAction->setEnabled(loaded);
    const bool edit = canOpenDocsInEdit(state);
    m_editorAction->setGlyph(edit ? AppIconGlyph::Document : AppIconGlyph::Visibility);
    m_editorAction->setToolTip(
        edit ? QStringLiteral("Modifier (OnlyOffice / Collabora)") : QStringLiteral("Consulter dans l'editeur (lecture seule)"));
}

void PreviewPage::openEditor()
{
    if (m_deps.openDocsEditor)
        m_deps.openDocsEditor(this, m_item);
}

void PreviewPage::showInfo()
{
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(previewInfoRow(QStringLiteral("Nom"), m_item.name, content));
    column->addWidget(previewInfoRow(QStringLiteral("Type"), m_item.mimeType.value_or(QStringLiteral("Inconnu")), content));
    column->addWidget(previewInfoRow(QStringLiteral("Taille"), formatPreviewBytes(m_item.size), content));
    // The time is converted to the local zone: 12:00 UTC reads 14:00 where local time is two hours
    // ahead.
    column->addWidget(previewInfoRow(QStringLiteral("Modifié"),
        m_item.updatedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), content));
    // The lambda supplies the dialog's buttons. d is also the context of the click connection, so
    // the connection ends with the dialog.
    AppDialog* dialog = AppDialog::open(this, QStringLiteral("Informations"), content, [](AppDialog* d) {
        auto* close = new AppButton(QStringLiteral("Fermer"), AppButtonVariant::Text);
        close->setObjectName(QStringLiteral("previewInfoClose"));
        QObject::connect(close, &QAbstractButton::clicked, d, [d] { d->dismiss(); });
        return QList<QWidget*> { close };
    });
    dialog->setObjectName(QStringLiteral("previewInfoDialog"));
}

} // namespace korvane

#include "moc_preview_page.cpp"
