#include "features/sharing/presentation/public_folder_view.h"

#include "core/common/fire_and_forget.h"
#include "core/utils/format_bytes.h"
#include "design_system/toast/app_snackbar.h"
#include "features/sharing/application/public_folder_cubit.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

const QString kMenuDownload = QStringLiteral("Télécharger");
const QString kMenuRename = QStringLiteral("Renommer");
const QString kMenuDelete = QStringLiteral("Supprimer");

struct PublicSortChoice {
    PublicFolderSort sort;
    const char* label;
};

const PublicSortChoice kPublicSortChoices[] = {
    { PublicFolderSort::nameAsc, "Nom (A → Z)" },
    { PublicFolderSort::nameDesc, "Nom (Z → A)" },
    { PublicFolderSort::sizeAsc, "Taille (croissante)" },
    { PublicFolderSort::sizeDesc, "Taille (décroissante)" },
    { PublicFolderSort::dateAsc, "Date (plus ancien)" },
    { PublicFolderSort::dateDesc, "Date (plus récent)" },
};

QTableWidgetItem* publicFolderCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

QStringList publicEntryMenuActions(const PublicLinkRights& rights, const PublicFolderEntry& entry)
{
    QStringList actions;
    if (rights.download && !entry.isFolder)
        actions.append(kMenuDownload);
    if (rights.edit)
        actions.append(kMenuRename);
    if (rights.remove)
        actions.append(kMenuDelete);
    return actions;
}

QList<PublicFolderEntry> filterPublicEntries(const QList<PublicFolderEntry>& entries, const QString& query)
{
    const QString needle = query.trimmed();
    if (needle.isEmpty())
        return entries;
    QList<PublicFolderEntry> kept;
    for (const PublicFolderEntry& entry : entries) {
        if (entry.name.contains(needle, Qt::CaseInsensitive))
            kept.append(entry);
    }
    return kept;
}

QString publicEntryCountText(int count)
{
    return count == 1 ? QStringLiteral("1 élément") : QStringLiteral("%1 éléments").arg(count);
}

PublicFolderView::PublicFolderView(PublicFolderCubit& cubit, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_title(new QLabel(this))
    , m_breadcrumb(nullptr)
    , m_breadcrumbHost(new QWidget(this))
    , m_search(new QLineEdit(this))
    , m_sort(new QComboBox(this))
    , m_newFolder(new QPushButton(QStringLiteral("Nouveau dossier"), this))
    , m_upload(new QPushButton(QStringLiteral("Déposer un fichier"), this))
    , m_zip(new QPushButton(QStringLiteral("Télécharger en ZIP"), this))
    , m_uploading(new QLabel(QStringLiteral("Envoi en cours…"), this))
    , m_table(new QTableWidget(this))
    , m_count(new QLabel(this))
{
    setObjectName(QStringLiteral("public-folder-view"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    top->addWidget(m_title, 1);
    m_uploading->setObjectName(QStringLiteral("public-folder-uploading"));
    top->addWidget(m_uploading);
    top->addWidget(m_newFolder);
    top->addWidget(m_upload);
    top->addWidget(m_zip);
    column->addLayout(top);

    m_breadcrumb = new QHBoxLayout(m_breadcrumbHost);
    m_breadcrumb->setContentsMargins(0, 0, 0, 0);
    m_breadcrumb->setSpacing(4);
    column->addWidget(m_breadcrumbHost);

    auto* tools = new QHBoxLayout;
    m_search->setPlaceholderText(QStringLiteral("Rechercher dans ce dossier"));
    m_search->setClearButtonEnabled(true);
    tools->addWidget(m_search, 1);
    tools->addWidget(new QLabel(QStringLiteral("Trier par"), this));
    for (const PublicSortChoice& choice : kPublicSortChoices)
        m_sort->addItem(QString::fromUtf8(choice.label), static_cast<int>(choice.sort));
    tools->addWidget(m_sort);
    column->addLayout(tools);

    m_table->setColumnCount(3);
    m_table->setHorizontalHeaderLabels({ QStringLiteral("Nom"), QStringLiteral("Taille"), QStringLiteral("Modifié") });
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->setObjectName(QStringLiteral("public-folder-table"));
    column->addWidget(m_table, 1);
    column->addWidget(m_count);

    connect(m_search, &QLineEdit::textChanged, this, &PublicFolderView::fillTable);
    connect(m_sort, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_cubit.setSort(static_cast<PublicFolderSort>(m_sort->itemData(index).toInt()));
    });
    connect(m_table, &QTableWidget::cellActivated, this, [this](int row, int) { openRow(row); });
    connect(m_table, &QWidget::customContextMenuRequested, this, &PublicFolderView::showRowMenu);
    connect(m_newFolder, &QPushButton::clicked, this,
        [this] { fireAndForget(askNewFolder(), QStringLiteral("nouveau dossier public")); });
    connect(m_upload, &QPushButton::clicked, this,
        [this] { fireAndForget(askUpload(), QStringLiteral("dépôt public")); });
    connect(m_zip, &QPushButton::clicked, this,
        [this] { fireAndForget(downloadZip(), QStringLiteral("ZIP public")); });
    connect(&m_cubit, &PublicFolderCubit::stateChanged, this, &PublicFolderView::refresh);
    refresh();
}

void PublicFolderView::refresh()
{
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    if (!ready)
        return;
    const PublicLinkRights rights = effectiveRights(ready->metadata);
    m_title->setText(ready->metadata.name);
    m_newFolder->setVisible(rights.create);
    m_upload->setVisible(rights.create);
    m_upload->setEnabled(!ready->uploading);
    m_zip->setVisible(rights.download);
    m_uploading->setVisible(ready->uploading);
    const QSignalBlocker blockSort(m_sort);
    m_sort->setCurrentIndex(m_sort->findData(static_cast<int>(ready->sort)));
    if (m_shownPath != ready->pathSegments || m_breadcrumb->count() == 0) {
        // A new folder starts with an empty search.
        const QSignalBlocker blockSearch(m_search);
        if (m_shownPath != ready->pathSegments)
            m_search->clear();
        rebuildBreadcrumb(*ready);
        m_shownPath = ready->pathSegments;
    }
    fillTable();
}

void PublicFolderView::rebuildBreadcrumb(const PublicFolderReady& ready)
{
    while (QLayoutItem* item = m_breadcrumb->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QStringList names { ready.metadata.name };
    names.append(ready.pathSegments);
    for (int depth = 0; depth < names.size(); ++depth) {
        if (depth > 0)
            m_breadcrumb->addWidget(new QLabel(QStringLiteral("›"), m_breadcrumbHost));
        auto* crumb = new QPushButton(names.at(depth), m_breadcrumbHost);
        crumb->setFlat(true);
        crumb->setObjectName(QStringLiteral("public-crumb-%1").arg(depth));
        const bool current = depth == names.size() - 1;
        crumb->setEnabled(!current);
        connect(crumb, &QPushButton::clicked, this,
            [this, depth] { fireAndForget(m_cubit.navigateToDepth(depth), QStringLiteral("fil d'Ariane public")); });
        m_breadcrumb->addWidget(crumb);
    }
    m_breadcrumb->addStretch(1);
}

void PublicFolderView::fillTable()
{
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    if (!ready)
        return;
    m_shown = filterPublicEntries(ready->entries, m_search->text());
    m_table->setRowCount(int(m_shown.size()));
    const QLocale french(QLocale::French, QLocale::France);
    for (int row = 0; row < m_shown.size(); ++row) {
        const PublicFolderEntry& entry = m_shown.at(row);
        auto* name = publicFolderCell(entry.name);
        name->setIcon(style()->standardIcon(entry.isFolder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
        m_table->setItem(row, 0, name);
        m_table->setItem(row, 1,
            publicFolderCell(entry.isFolder || !entry.sizeBytes ? QStringLiteral("—") : formatBytes(*entry.sizeBytes)));
        m_table->setItem(row, 2,
            publicFolderCell(entry.modifiedAt ? french.toString(entry.modifiedAt->toLocalTime(), QStringLiteral("d MMM yyyy HH:mm"))
                                              : QStringLiteral("—")));
    }
    QString count = publicEntryCountText(int(m_shown.size()));
    if (ready->listing)
        count += QStringLiteral(" · chargement…");
    m_count->setText(count);
}

QStringList PublicFolderView::menuActionsForRow(int row) const
{
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    if (!ready || row < 0 || row >= m_shown.size())
        return {};
    return publicEntryMenuActions(effectiveRights(ready->metadata), m_shown.at(row));
}

void PublicFolderView::openRow(int row)
{
    if (row < 0 || row >= m_shown.size())
        return;
    const PublicFolderEntry entry = m_shown.at(row);
    if (entry.isFolder)
        fireAndForget(m_cubit.enterFolder(entry.name), QStringLiteral("dossier public"));
    else if (menuActionsForRow(row).contains(kMenuDownload))
        fireAndForget(downloadEntry(entry), QStringLiteral("téléchargement public"));
}

void PublicFolderView::showRowMenu(const QPoint& position)
{
    const int row = m_table->rowAt(position.y());
    const QStringList actions = menuActionsForRow(row);
    if (actions.isEmpty())
        return;
    QMenu menu(this);
    for (const QString& action : actions)
        menu.addAction(action);
    const QAction* chosen = menu.exec(m_table->viewport()->mapToGlobal(position));
    if (chosen)
        runMenuAction(row, chosen->text());
}

void PublicFolderView::runMenuAction(int row, const QString& action)
{
    // The menu may have been open across a new listing: act only on what it still allows.
    if (!menuActionsForRow(row).contains(action))
        return;
    const PublicFolderEntry entry = m_shown.at(row);
    if (action == kMenuDownload)
        fireAndForget(downloadEntry(entry), QStringLiteral("téléchargement public"));
    else if (action == kMenuRename)
        fireAndForget(askRename(entry), QStringLiteral("renommage public"));
    else if (action == kMenuDelete)
        fireAndForget(askDelete(entry), QStringLiteral("suppression publique"));
}

void PublicFolderView::reportFailure(const std::exception_ptr& error)
{
    AppSnackbar::error(this, publicFailureOf(error).message());
}

QCoro::Task<> PublicFolderView::askNewFolder()
{
    bool accepted = false;
    const QString name = QInputDialog::getText(
        this, QStringLiteral("Nouveau dossier"), QStringLiteral("Nom du dossier"), QLineEdit::Normal, {}, &accepted)
                             .trimmed();
    if (!accepted || name.isEmpty())
        co_return;
    const QPointer<PublicFolderView> self(this);
    std::exception_ptr error;
    try {
        co_await m_cubit.createFolderInCurrent(name);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        reportFailure(error);
    else
        AppSnackbar::success(this, QStringLiteral("Dossier créé"));
}

QCoro::Task<> PublicFolderView::askUpload()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Déposer un fichier"));
    if (path.isEmpty())
        co_return;
    const QPointer<PublicFolderView> self(this);
    std::exception_ptr error;
    try {
        co_await m_cubit.uploadFileToCurrentFolder(path);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        reportFailure(error);
    else
        AppSnackbar::success(this, QStringLiteral("Fichier déposé"));
}

QCoro::Task<> PublicFolderView::downloadZip()
{
    const QPointer<PublicFolderView> self(this);
    std::exception_ptr error;
    QString stored;
    try {
        stored = co_await m_cubit.downloadCurrentFolderZip();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        reportFailure(error);
    else
        AppSnackbar::success(this, QStringLiteral("Archive enregistrée : %1").arg(stored));
}

QCoro::Task<> PublicFolderView::downloadEntry(PublicFolderEntry entry)
{
    const PublicFolderReady* ready = m_cubit.as<PublicFolderReady>();
    if (!ready)
        co_return;
    const QString path = (QStringList(ready->pathSegments) << entry.name).join(QLatin1Char('/'));
    const QPointer<PublicFolderView> self(this);
    std::exception_ptr error;
    QString stored;
    try {
        stored = co_await m_cubit.downloadFile(entry.name, path);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        reportFailure(error);
    else
        AppSnackbar::success(this, QStringLiteral("Fichier enregistré : %1").arg(stored));
}

QCoro::Task<> PublicFolderView::askRename(PublicFolderEntry entry)
{
    bool accepted = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Renommer"), QStringLiteral("Nouveau nom"),
        QLineEdit::Normal, entry.name, &accepted)
                             .trimmed();
    if (!accepted || name.isEmpty() || name == entry.name)
        co_return;
    const QPointer<PublicFolderView> self(this);
    std::exception_ptr error;
    try {
        co_await m_cubit.renameEntry(entry, name);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        reportFailure(error);
    else
        AppSnackbar::success(this, QStringLiteral("Élément renommé"));
}

QCoro::Task<> PublicFolderView::askDelete(PublicFolderEntry entry)
{
    QMessageBox confirm(QMessageBox::Warning, QStringLiteral("Supprimer"),
        QStringLiteral("Supprimer « %1 » ? Cette action est définitive.").arg(entry.name), QMessageBox::NoButton, this);
    confirm.setTextFormat(Qt::PlainText);
    QPushButton* remove = confirm.addButton(QStringLiteral("Supprimer"), QMessageBox::DestructiveRole);
    QPushButton* cancel = confirm.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    confirm.setDefaultButton(cancel);
    confirm.setEscapeButton(cancel);
    confirm.exec();
    if (confirm.clickedButton() != remove)
        co_return;
    const QPointer<PublicFolderView> self(this);
    std::exception_ptr error;
    try {
        co_await m_cubit.deleteEntry(entry);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        reportFailure(error);
    else
        AppSnackbar::success(this, QStringLiteral("Élément supprimé"));
}

} // namespace korvane

#include "moc_public_folder_view.cpp"
