#include "features/sharing/presentation/move_destination_picker.h"

#include "core/common/fire_and_forget.h"
#include "design_system/support/app_icon.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/data/public_consumer_remote_datasource.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

MoveDestinationPicker::MoveDestinationPicker(PublicConsumerRemoteDatasource& datasource, QString token,
    std::optional<QString> sessionToken, QWidget* parent)
    : QDialog(parent)
    , m_datasource(datasource)
    , m_token(std::move(token))
    , m_session(std::move(sessionToken))
    , m_crumbHost(new QWidget(this))
    , m_crumbs(new QHBoxLayout(m_crumbHost))
    , m_list(new QListWidget(this))
    , m_status(new QLabel(this))
    , m_here(new QPushButton(QStringLiteral("Déplacer ici"), this))
{
    setObjectName(QStringLiteral("move-destination-picker"));
    setWindowTitle(QStringLiteral("Déplacer vers"));
    auto* column = new QVBoxLayout(this);
    m_crumbs->setContentsMargins(0, 0, 0, 0);
    m_crumbs->setSpacing(4);
    auto* crumbScroll = new QScrollArea(this);
    crumbScroll->setWidget(m_crumbHost);
    crumbScroll->setWidgetResizable(true);
    crumbScroll->setFrameShape(QFrame::NoFrame);
    crumbScroll->setFixedHeight(40);
    crumbScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(crumbScroll);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    m_list->setMinimumSize(420, 300);
    m_list->setObjectName(QStringLiteral("move-picker-folders"));
    column->addWidget(m_list, 1);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setObjectName(QStringLiteral("move-picker-status"));
    column->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
    buttons->addWidget(cancel);
    m_here->setIcon(AppIcon::icon(AppIconGlyph::FolderMove, 18, palette().color(QPalette::ButtonText)));
    m_here->setDefault(true);
    buttons->addWidget(m_here);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_here, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        go(QStringList(m_segments) << item->text());
    });
    go({});
}

void MoveDestinationPicker::go(QStringList segments)
{
    m_segments = segments;
    rebuildCrumbs();
    m_list->clear();
    m_status->setText(QStringLiteral("Chargement…"));
    m_status->show();
    fireAndForget(load(segments, ++m_generation), QStringLiteral("dossiers de destination"));
}

void MoveDestinationPicker::rebuildCrumbs()
{
    while (QLayoutItem* item = m_crumbs->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QStringList names { QStringLiteral("Accueil") };
    names.append(m_segments);
    for (int depth = 0; depth < names.size(); ++depth) {
        if (depth > 0)
            m_crumbs->addWidget(new QLabel(QStringLiteral("›"), m_crumbHost));
        auto* crumb = new QPushButton(names.at(depth), m_crumbHost);
        crumb->setObjectName(QStringLiteral("move-picker-crumb-%1").arg(depth));
        crumb->setFlat(true);
        const bool current = depth == names.size() - 1;
        if (current) {
            QFont bold = crumb->font();
            bold.setBold(true);
            crumb->setFont(bold);
            crumb->setEnabled(false);
        }
        connect(crumb, &QPushButton::clicked, this, [this, depth] { go(m_segments.mid(0, depth)); });
        m_crumbs->addWidget(crumb);
    }
    m_crumbs->addStretch(1);
}

QCoro::Task<> MoveDestinationPicker::load(QStringList segments, quint64 generation)
{
    const QPointer<MoveDestinationPicker> self(this);
    const std::optional<QString> path
        = segments.isEmpty() ? std::nullopt : std::optional<QString>(segments.join(QLatin1Char('/')));
    std::exception_ptr error;
    QList<PublicFolderEntry> entries;
    try {
        const QList<PublicFolderEntry> received = co_await m_datasource.getChildren(m_token, m_session, path);
        entries = received;
    } catch (...) {
        error = std::current_exception();
    }
    // A later folder asked for meanwhile owns the list.
    if (!self || generation != m_generation)
        co_return;
    if (error) {
        m_status->setText(QStringLiteral("Dossiers indisponibles."));
        co_return;
    }
    const QIcon folderIcon = AppIcon::icon(AppIconGlyph::Folder, 20, QColor(0xFB, 0xC0, 0x2D));
    for (const PublicFolderEntry& entry : entries) {
        if (entry.isFolder)
            m_list->addItem(new QListWidgetItem(folderIcon, entry.name));
    }
    m_status->setText(m_list->count() == 0 ? QStringLiteral("Aucun sous-dossier ici.") : QString());
    m_status->setVisible(m_list->count() == 0);
}

} // namespace korvane

#include "moc_move_destination_picker.cpp"
