#include "features/collaboration/presentation/item_collaboration_views.h"

#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/controls/app_icon_button.h"
#include "design_system/controls/divider.h"
#include "design_system/controls/icon_label.h"
#include "design_system/controls/text_label.h"
#include "design_system/feedback/progress_ring.h"
#include "design_system/support/keyboard_focus.h"
#include "design_system/theme/app_theme.h"
#include "design_system/toast/app_snackbar.h"
#include "features/collaboration/application/item_collaboration_cubits.h"
#include "features/collaboration/data/item_collaboration_remote.h"
#include "features/collaboration/domain/collaboration_time.h"
#include "features/collaboration/presentation/collaboration_icons.h"
#include "features/collaboration/presentation/collaboration_widgets.h"
#include "l10n/app_l10n.h"
#include "services/error/failure_presenter.h"
#include "shared_models/failure.h"

#include <QCloseEvent>
#include <QCoroSignal>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

VersionHistoryDrawer::VersionHistoryDrawer(VersionRemoteDatasource& remote, const PlatformPaths& paths,
    QString driveId, QString itemId, QString itemName, QWidget* parent)
    : QWidget(parent)
    , m_cubit(std::make_unique<VersionsCubit>(remote, paths))
    , m_driveId(std::move(driveId))
    , m_itemId(std::move(itemId))
    , m_itemName(std::move(itemName))
{
    setObjectName(QStringLiteral("versionHistoryScrim"));
    setAttribute(Qt::WA_DeleteOnClose);
    markFocusLayer(this);
    m_sheet = new QWidget(this);
    m_sheet->setObjectName(QStringLiteral("versionHistoryDrawer"));
    m_sheet->setAutoFillBackground(true);
    QPalette palette = m_sheet->palette();
    palette.setColor(QPalette::Window, AppTheme::of(this).colors().surface);
    m_sheet->setPalette(palette);
    auto* column = new QVBoxLayout(m_sheet);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 8, 8);
    header->setSpacing(8);
    header->addWidget(new IconLabel(AppIconGlyph::History, 20, AppTheme::of(this).colors().primary, m_sheet));
    header->addWidget(new TextLabel(QStringLiteral("Historique des versions"), TextLevel::titleMedium, TextTone::standard, m_sheet), 1);
    auto* close = AppButton::iconButton(AppIconGlyph::Close, QStringLiteral("Fermer"), m_sheet);
    close->setObjectName(QStringLiteral("versionHistoryClose"));
    connect(close, &QAbstractButton::clicked, this, &QWidget::close);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(new Divider(m_sheet));
    auto* scroll = new QScrollArea(m_sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(16, 8, 16, 8);
    m_body->setSpacing(0);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    if (parent)
        parent->installEventFilter(this);
    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &VersionHistoryDrawer::render);
    render();
    fireAndForget(m_cubit->load(m_driveId, m_itemId), QStringLiteral("versions d'un fichier"));
}

VersionHistoryDrawer::~VersionHistoryDrawer()
{
    disconnect(m_cubit.get(), nullptr, this, nullptr);
    m_cubit->close();
    Q_EMIT closed();
}

VersionHistoryDrawer* VersionHistoryDrawer::open(QWidget* context, VersionRemoteDatasource& remote,
    const PlatformPaths& paths, QString driveId, QString itemId, QString itemName)
{
    QWidget* window = context->window();
    auto* drawer = new VersionHistoryDrawer(remote, paths, std::move(driveId), std::move(itemId), std::move(itemName), window);
    drawer->m_previousFocus = window->focusWidget();
    drawer->place();
    drawer->QWidget::show();
    drawer->raise();
    drawer->setFocus(Qt::OtherFocusReason);
    return drawer;
}

QCoro::Task<> VersionHistoryDrawer::show(QWidget* context, VersionRemoteDatasource& remote, const PlatformPaths& paths,
    QString driveId, QString itemId, QString itemName)
{
    QPointer<VersionHistoryDrawer> drawer = open(context, remote, paths, std::move(driveId), std::move(itemId), std::move(itemName));
    if (!drawer)
        co_return;
    co_await qCoro(drawer.data(), &VersionHistoryDrawer::closed);
}

void VersionHistoryDrawer::place()
{
    if (QWidget* window = parentWidget()) {
        setGeometry(window->rect());
        const int height = window->height() * 3 / 4;
        m_sheet->setGeometry(0, window->height() - height, window->width(), height);
    }
}

bool VersionHistoryDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void VersionHistoryDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
}

void VersionHistoryDrawer::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    close();
}

void VersionHistoryDrawer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VersionHistoryDrawer::closeEvent(QCloseEvent* event)
{
    closeFocusLayer(this, m_previousFocus, parentWidget());
    QWidget::closeEvent(event);
}

void VersionHistoryDrawer::render()
{
    clearCollaborationLayout(m_body);
    QWidget* host = m_body->parentWidget();
    if (const auto* error = m_cubit->as<VersionsError>()) {
        m_body->addStretch(1);
        auto* text = new TextLabel(FailurePresenter(AppL10n::of(this)).title(error->failure), TextLevel::bodyMedium,
            TextTone::standard, host);
        text->setObjectName(QStringLiteral("versionsError"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        m_body->addWidget(text);
        auto* retry = new AppButton(QStringLiteral("Réessayer"), AppButtonVariant::Secondary, host);
        retry->setObjectName(QStringLiteral("versionsRetry"));
        retry->setLeadingIcon(AppIconGlyph::Refresh);
        connect(retry, &QAbstractButton::clicked, this,
            [this] { fireAndForget(m_cubit->load(m_driveId, m_itemId), QStringLiteral("versions d'un fichier")); });
        m_body->addSpacing(8);
        m_body->addWidget(retry, 0, Qt::AlignHCenter);
        m_body->addStretch(1);
        return;
    }
    const auto* loaded = m_cubit->as<VersionsLoaded>();
    if (!loaded) {
        m_body->addStretch(1);
        m_body->addWidget(new ProgressRing(28, host), 0, Qt::AlignCenter);
        m_body->addStretch(1);
        return;
    }
    if (loaded->versions.isEmpty()) {
        m_body->addStretch(1);
        auto* empty = new TextLabel(QStringLiteral("Aucune version anterieure"), TextLevel::bodyMedium, TextTone::muted, host);
        empty->setObjectName(QStringLiteral("versionsEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        m_body->addWidget(empty);
        m_body->addStretch(1);
        return;
    }
    const ColorScheme colors = AppTheme::of(this).colors();
    bool first = true;
    for (const FileVersion& version : loaded->versions) {
        if (!first)
            m_body->addWidget(new Divider(host));
        first = false;
        auto* row = new QWidget(host);
        row->setObjectName(QStringLiteral("versionRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 8, 0, 8);
        layout->setSpacing(12);
        auto* badge = new TextLabel(QStringLiteral("v%1").arg(version.versionNumber), TextLevel::labelMedium,
            TextTone::primary, row);
        badge->setFixedSize(36, 36);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("border-radius: 18px; background: %1;").arg(colors.primaryContainer.name()));
        layout->addWidget(badge);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        text->addWidget(new TextLabel(version.createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            TextLevel::bodyMedium, TextTone::standard, row));
        auto* subtitle = new QHBoxLayout;
        subtitle->setSpacing(6);
        subtitle->addWidget(new TextLabel(formatBytes(version.sizeBytes), TextLevel::bodySmall, TextTone::muted, row));
        if (version.pinned) {
            subtitle->addWidget(new IconLabel(AppIconGlyph::Pin, 14, colors.primary, row));
            auto* pinned = new TextLabel(QStringLiteral("Epinglee"), TextLevel::bodySmall, TextTone::primary, row);
            pinned->setObjectName(QStringLiteral("versionPinned"));
            subtitle->addWidget(pinned);
        }
        subtitle->addStretch(1);
        text->addLayout(subtitle);
        layout->addLayout(text, 1);
        auto* menu = AppButton::iconButton(AppIconGlyph::MoreVertical, QStringLiteral("Actions"), row);
        menu->setObjectName(QStringLiteral("versionActions"));
        connect(menu, &QAbstractButton::clicked, this, [this, version, menu] { showMenu(version, menu); });
        layout->addWidget(menu);
        m_body->addWidget(row);
    }
    m_body->addStretch(1);
}

void VersionHistoryDrawer::showMenu(const FileVersion& version, QWidget* anchor)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const qint64 number = version.versionNumber;
    menu->addAction(QStringLiteral("Télécharger cette version"), this,
        [this, number] { fireAndForget(download(number), QStringLiteral("enregistrement d'une version")); });
    menu->addAction(QStringLiteral("Restaurer"), this,
        [this, number] { fireAndForget(confirmRestore(number), QStringLiteral("restauration d'une version")); });
    const bool pinned = version.pinned;
    menu->addAction(pinned ? QStringLiteral("Desepingler") : QStringLiteral("Epingler"), this, [this, number, pinned] {
        fireAndForget(m_cubit->setPinned(m_driveId, m_itemId, number, !pinned), QStringLiteral("epinglage d'une version"));
    });
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

QCoro::Task<> VersionHistoryDrawer::download(qint64 versionNumber)
{
    QPointer<VersionHistoryDrawer> self(this);
    std::optional<Failure> failed;
    try {
        const QString path = co_await m_cubit->downloadToDocuments(m_driveId, m_itemName, m_itemId, versionNumber);
        if (self)
            AppSnackbar::success(this, QStringLiteral("Téléchargé : ") + path);
        co_return;
    } catch (const Failure& failure) {
        failed = failure;
    } catch (const std::exception&) {
        failed = UnknownFailure(QStringLiteral("Impossible d'enregistrer la version sur le disque."));
    }
    if (self)
        AppSnackbar::error(this, FailurePresenter(AppL10n::of(this)).title(*failed));
}

QCoro::Task<> VersionHistoryDrawer::confirmRestore(qint64 versionNumber)
{
    QPointer<VersionHistoryDrawer> self(this);
    auto* message = new TextLabel(QStringLiteral("La version v%1 deviendra la version courante. La version actuelle sera "
                                                 "ajoutee a l'historique.")
                                      .arg(versionNumber),
        TextLevel::bodyMedium, TextTone::standard);
    message->setWordWrap(true);
    message->setMinimumWidth(240);
    AppDialog* dialog = AppDialog::open(this, QStringLiteral("Restaurer cette version ?"), message, [](AppDialog* d) {
        auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
        QObject::connect(cancel, &QAbstractButton::clicked, d, [d] { d->done(false); });
        auto* restore = new AppButton(QStringLiteral("Restaurer"), AppButtonVariant::Primary);
        restore->setObjectName(QStringLiteral("confirmRestore"));
        QObject::connect(restore, &QAbstractButton::clicked, d, [d] { d->done(true); });
        return QList<QWidget*> { cancel, restore };
    });
    const std::optional<QVariant> result = co_await AppDialog::resultOf(dialog);
    if (!self || !result || !result->toBool())
        co_return;
    co_await m_cubit->restore(m_driveId, m_itemId, versionNumber);
}

ItemVersionsTab::ItemVersionsTab(VersionRemoteDatasource& remote, const PlatformPaths& paths, QString driveId,
    QString itemId, QString itemName, QWidget* parent)
    : QWidget(parent)
    , m_remote(remote)
    , m_paths(paths)
    , m_cubit(std::make_unique<VersionsCubit>(remote, paths))
    , m_driveId(std::move(driveId))
    , m_itemId(std::move(itemId))
    , m_itemName(std::move(itemName))
{
    setObjectName(QStringLiteral("detailsVersionsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto* content = new QWidget(this);
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    column->addWidget(content);
    m_seeAll = new AppButton(QStringLiteral("Voir tout"), AppButtonVariant::Secondary, this);
    m_seeAll->setObjectName(QStringLiteral("versionsSeeAll"));
    m_seeAll->setLeadingIcon(AppIconGlyph::History);
    m_seeAll->setSize(AppButtonSize::Small);
    m_seeAll->hide();
    // The drawer keeps a holder of its own: what changes there shows here when the tab
    // loads again.
    connect(m_seeAll, &QAbstractButton::clicked, this,
        [this] { VersionHistoryDrawer::open(this, m_remote, m_paths, m_driveId, m_itemId, m_itemName); });
    column->addWidget(m_seeAll, 0, Qt::AlignLeft);
    column->addStretch(1);
    connect(m_cubit.get(), &StateHolderBase::stateChanged, this, &ItemVersionsTab::render);
    render();
    fireAndForget(m_cubit->load(m_driveId, m_itemId), QStringLiteral("versions d'un fichier"));
}

ItemVersionsTab::~ItemVersionsTab()
{
    disconnect(m_cubit.get(), nullptr, this, nullptr);
    m_cubit->close();
}

void ItemVersionsTab::render()
{
    clearCollaborationLayout(m_rows);
    QWidget* host = m_rows->parentWidget();
    const auto* loaded = m_cubit->as<VersionsLoaded>();
    // The whole history is one click away only when the tab shows part of it.
    m_seeAll->setVisible(loaded && loaded->versions.size() > kShown);
    if (m_cubit->as<VersionsError>()) {
        auto* text = new TextLabel(
            QStringLiteral("Erreur chargement versions"), TextLevel::bodySmall, TextTone::error, host);
        text->setObjectName(QStringLiteral("versionsTabError"));
        text->setWordWrap(true);
        m_rows->addWidget(text);
        return;
    }
    if (!loaded) {
        m_rows->addWidget(thinProgress(host));
        return;
    }
    if (loaded->versions.isEmpty()) {
        m_rows->addWidget(new TextLabel(QStringLiteral("Aucune version disponible."), TextLevel::bodySmall, TextTone::muted, host));
        return;
    }
    for (const FileVersion& version : loaded->versions.mid(0, kShown)) {
        auto* row = new TextLabel(QStringLiteral("v%1  ·  %2  ·  %3")
                                      .arg(version.versionNumber)
                                      .arg(version.createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                          formatBytes(version.sizeBytes)),
            TextLevel::bodySmall, TextTone::standard, host);
        row->setObjectName(QStringLiteral("versionsTabRow"));
        m_rows->addWidget(row);
    }
}

} // namespace korvane
