/*
 * Builds the page for one shared file: a top bar, then a scrolling card with the header, the
 * preview, the comments if granted and a footer. The link's effective rights are read once, in the
 * constructor, and decide whether the download button and the comments panel are created at all.
 * The preview fetches its bytes through a loader handed to the viewer, while the download button
 * goes through the folder cubit and ends in a snackbar and a signal. The preview's height is fixed
 * by hand and recomputed on each resize of the view.
 */
#include "features/sharing/presentation/public_file_view.h"

#include "core/common/file_name_bytes.h"
#include "core/utils/french_short_date.h"
#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "design_system/color/color_scheme.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/divider.h"
#include "design_system/controls/text_label.h"
#include "design_system/support/app_icon.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/app_snackbar.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/data/public_consumer_remote_datasource.h"
#include "features/sharing/domain/public_file_kind.h"
#include "features/sharing/presentation/public_comments_panel.h"
#include "features/sharing/presentation/public_file_viewer.h"
#include "features/sharing/presentation/share_visuals.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace korvane {

namespace {

const QString kFactsJoint = QStringLiteral("  •  ");

QWidget* shareCardFooter(const QUrl& website, QWidget* parent)
{
    auto* footer = new QWidget(parent);
    footer->setObjectName(QStringLiteral("share-card-footer"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(6);
    row->addStretch(1);
    row->addWidget(new TextLabel(
        QStringLiteral("Vous voulez votre propre espace sécurisé ?"), TextLevel::bodySmall, TextTone::muted, footer));
    auto* link = new AppButton(QStringLiteral("Obtenir Korvane"), AppButtonVariant::Text, footer);
    link->setObjectName(QStringLiteral("share-get-app"));
    link->setSize(AppButtonSize::Small);
    // Holds its own copy of the address, since the click comes long after the reference parameter
    // has gone. The address is checked at the click, and one that does not pass opens nothing.
    QObject::connect(link, &AppButton::clicked, footer, [website] {
        if (isOpenableProductWebsite(website))
            QDesktopServices::openUrl(website);
    });
    row->addWidget(link);
    row->addStretch(1);
    return footer;
}

} // namespace

// Accepts an https address with a host and no user name or password in it; http, mailto or an
// address with "user@" before the host is refused. QUrl keeps schemes in lower case, so the plain
// comparison also accepts "HTTPS".
bool isOpenableProductWebsite(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && url.userInfo().isEmpty();
}

int publicViewerHeight(int available)
{
    // Sets 220 pixels aside and keeps the rest between 360 and 900. 600 available gives 380, 500
    // gives 360 (280 is raised) and 1200 gives 900 (980 is cut).
    return std::clamp(available - 220, 360, 900);
}

QString publicSharerFact(const PublicLinkMetadata& metadata)
{
    return metadata.sharedBy ? QStringLiteral("Partagé par ") + displayName(*metadata.sharedBy) : QStringLiteral("Partagé via Korvane");
}

QString publicFileFacts(const PublicFileViewArgs& file)
{
    // The sharer and the type are present in every case; the dates and the size are left out when
    // unknown. The line therefore has two to five facts, and the joint never surrounds a blank.
    QStringList facts { publicSharerFact(file.metadata) };
    if (file.metadata.sharedAt)
        facts.append(formatShortDateFr(*file.metadata.sharedAt));
    facts.append(publicTypeLabel(file.name, file.mimeType));
    if (file.sizeBytes)
        facts.append(formatBytes(*file.sizeBytes));
    if (file.modifiedAt)
        facts.append(QStringLiteral("Modifié le ") + formatShortDateFr(*file.modifiedAt));
    return facts.join(kFactsJoint);
}

ShareAppBar::ShareAppBar(std::function<void(const QString&)> go, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("share-app-bar"));
    const ColorScheme colors = AppTheme::of(parent).colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(10);
    auto* cloud = new QLabel(this);
    cloud->setPixmap(AppIcon::pixmap(AppIconGlyph::Cloud, 24, colors.primary, devicePixelRatioF()));
    row->addWidget(cloud);
    auto* product = new TextLabel(QStringLiteral("Korvane"), TextLevel::titleMedium, TextTone::primary, this);
    makeBold(product);
    row->addWidget(product);
    row->addStretch(1);

    // The same texts whether or not someone is signed in; signed in, the sign-in route
    // leads on to the files.
    row->addWidget(new TextLabel(QStringLiteral("Non connecté"), TextLevel::bodyMedium, TextTone::muted, this));
    auto* signIn = new AppButton(QStringLiteral("Se connecter"), AppButtonVariant::Secondary, this);
    signIn->setObjectName(QStringLiteral("share-sign-in"));
    signIn->setSize(AppButtonSize::Small);
    connect(signIn, &AppButton::clicked, this, [go] {
        // An empty callback is accepted: the button is still shown, and a click does nothing.
        // Calling an empty std::function would throw.
        if (go)
            go(QStringLiteral("/login"));
    });
    row->addWidget(signIn);
}

void ShareAppBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ColorScheme colors = AppTheme::of(this).colors();
    painter.fillRect(rect(), colors.surface);
    // A one-pixel rule along the bottom edge, painted after the background that would otherwise
    // cover it. In a bar 50 pixels high it lies at y = 49.
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors.outlineVariant);
}

PublicFileView::PublicFileView(const PublicPagesContext& context, PublicFolderCubit& cubit, PublicFileViewArgs file,
    QWidget* parent, std::function<void()> goBack)
    : QWidget(parent)
    , m_context(context)
    , m_cubit(cubit)
    , m_file(std::move(file))
{
    setObjectName(QStringLiteral("public-file-view"));
    const ColorScheme colors = AppTheme::of(parent).colors();
    // Rights come from effectiveRights() and not straight from the metadata's fields, so the
    // button and the comments panel below follow the same decision.
    const PublicLinkRights rights = effectiveRights(m_file.metadata);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bar = new ShareAppBar(m_context.go, this);
    outer->addWidget(m_bar);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(24, 32, 24, 40);
    auto* card = new ShareSurface(ShareSurface::Look { colors.surface, colors.outlineVariant, 10, false }, page);
    card->setObjectName(QStringLiteral("share-card"));
    card->setMaximumWidth(1120);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    // The header: the file's tile, name and facts, and the download button.
    auto* header = new QWidget(card);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 18, 20, 18);
    headerRow->setSpacing(14);
    // The back button exists only when a callback was given, so its handler can call the copy it
    // holds without testing it.
    if (goBack) {
        auto* back = AppButton::iconButton(AppIconGlyph::ArrowBack, QStringLiteral("Retour"), header);
        back->setObjectName(QStringLiteral("share-file-back"));
        connect(back, &QAbstractButton::clicked, this, [goBack] { goBack(); });
        headerRow->addWidget(back, 0, Qt::AlignVCenter);
    }
    // The family is worked out once from the name and the MIME type, and gives both the glyph and
    // the tint, which keeps the two in agreement.
    const PublicFileFamily family = publicFileFamily(m_file.name, m_file.mimeType);
    const QColor tint = publicFileColor(family, parent);
    headerRow->addWidget(new ShareIconTile(publicFileGlyph(family), 60, 32, tint, withAlpha(tint, 0.12), 14, header));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = new ShareElidedLabel(m_file.name, TextLevel::titleLarge, TextTone::standard, 1, header);
    name->setObjectName(QStringLiteral("shared-file-name"));
    makeBold(name);
    texts->addWidget(name);
    auto* facts = new ShareElidedLabel(publicFileFacts(m_file), TextLevel::bodyMedium, TextTone::muted, 2, header);
    facts->setObjectName(QStringLiteral("shared-file-facts"));
    texts->addWidget(facts);
    headerRow->addLayout(texts, 1);
    if (rights.download) {
        auto* button = new AppButton(QStringLiteral("Télécharger"), AppButtonVariant::Primary, header);
        button->setObjectName(QStringLiteral("shared-file-download"));
        button->setLeadingIcon(AppIconGlyph::Download);
        connect(button, &AppButton::clicked, this, [this] {
            // Name and path are passed as copies and the view as a QPointer, because the download
            // may end after the visitor has left this page.
            fireAndForget(download(QPointer<PublicFileView>(this), &m_cubit, m_file.name, m_file.path),
                QStringLiteral("telechargement du partage"));
        });
        headerRow->addWidget(button, 0, Qt::AlignVCenter);
    }
    column->addWidget(header);
    column->addWidget(new Divider(card));

    // The loader captures these locals and not the view, so it does not depend on the view's
    // members when the viewer runs it. The datasource is captured as a bare pointer and has to
    // outlive the loader's calls.
    PublicConsumerRemoteDatasource* datasource = m_context.datasource;
    const QString token = m_file.token;
    const std::optional<QString> session = m_file.sessionToken;
    const std::optional<QString> path = m_file.path;
    PublicBytesLoader loader = [datasource, token, session, path] {
        return datasource->downloadContent(token, session, path, {}, PublicFileViewer::kPreviewCap);
    };
    m_viewerBox = new PublicFileViewer(m_file.name, m_file.mimeType, m_file.sizeBytes, std::move(loader), card);
    // A starting height, 380 pixels for an assumed 600, which holds until the first resize event
    // supplies the real one.
    m_viewerBox->setFixedHeight(publicViewerHeight(600));
    column->addWidget(m_viewerBox);
    if (rights.comment) {
        column->addWidget(new Divider(card));
        // Dereferences the context's datasource, which must therefore be set whenever the link
        // grants comments.
        auto* comments = new PublicCommentsPanel(*datasource, token, path, session, card);
        comments->setFixedHeight(240);
        column->addWidget(comments);
    }
    column->addWidget(new Divider(card));
    column->addWidget(shareCardFooter(m_context.productWebsite, card));

    // With weights 1, 100 and 1 the card takes almost the full width until it meets its maximum of
    // 1120, after which the two sides share the rest. A page 1400 wide has 1352 inside its
    // margins, which leaves 116 on each side of the card.
    centring->addStretch(1);
    centring->addWidget(card, 100);
    centring->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);
}

void PublicFileView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The top bar does not scroll, so its height is taken off first. A view 900 high with a bar of
    // 60 leaves 840, and the viewer gets 620.
    m_viewerBox->setFixedHeight(publicViewerHeight(height() - m_bar->height()));
}

// Static for the same reason as its copied arguments: after the wait the view may no longer exist.
// In that case the outcome is not reported, as there is no page to show it on.
QCoro::Task<> PublicFileView::download(
    QPointer<PublicFileView> view, PublicFolderCubit* cubit, QString name, std::optional<QString> path)
{
    bool stored = false;
    try {
        const QString saved = co_await cubit->downloadFile(name, path);
        // An empty result counts as a failure, just like an exception, which leaves the flag at
        // its initial false.
        stored = !saved.isEmpty();
    } catch (...) {
        // Any failure reads the same to the visitor.
    }
    if (view)
        view->reportDownload(stored);
}

void PublicFileView::reportDownload(bool stored)
{
    if (stored)
        AppSnackbar::success(this, QStringLiteral("Téléchargement lancé"));
    else
        AppSnackbar::error(this, QStringLiteral("Échec du téléchargement"));
    // Emitted for both outcomes, after the message has been requested, so a listener must read the
    // flag to know whether the file was stored.
    Q_EMIT downloadFinished(stored);
}

} // namespace korvane

#include "moc_public_file_view.cpp"
