/*
 * Lets a visitor walk a shared link's folders and returns the path of the one picked. The
 * constructor opens the root, and a click on a row or a breadcrumb calls go(), which stores the
 * new segments, redraws the crumbs, empties the list and starts load(). Two loads may overlap, so
 * each carries a generation number, and a reply that is no longer the latest is dropped.
 * promptMoveDestination() wraps the widget in a dialog and turns the dialog's result into a path,
 * an empty path (the root) or nothing.
 */
#include "features/sharing/presentation/move_destination_picker.h"

#include "core/common/file_name_bytes.h"
#include "core/common/fire_and_forget.h"
#include "design_system/controls/app_button.h"
#include "design_system/controls/app_dialog.h"
#include "design_system/support/app_icon.h"
#include "features/sharing/application/public_folder_cubit.h"
#include "features/sharing/data/public_consumer_remote_datasource.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

MoveDestinationPicker::MoveDestinationPicker(PublicConsumerRemoteDatasource& datasource, QString token,
    std::optional<QString> sessionToken, QWidget* parent)
    : QWidget(parent)
    , m_datasource(datasource)
    , m_token(std::move(token))
    , m_session(std::move(sessionToken))
    , m_crumbHost(new QWidget(this))
    , m_crumbs(new QHBoxLayout(m_crumbHost))
    , m_list(new QListWidget(this))
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("move-destination-picker"));
    setMinimumSize(420, 360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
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
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setObjectName(QStringLiteral("move-picker-folders"));
    column->addWidget(m_list, 1);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setObjectName(QStringLiteral("move-picker-status"));
    column->addWidget(m_status);
    // The path is built from the folder's own name: the row shows a safe form of it,
    // which for some names (blanks, control or direction marks) is not the name.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Goes one level down: with segments {"a"}, a click on "b" opens {"a", "b"}, which load()
        // requests as "a/b".
        go(QStringList(m_segments) << item->data(Qt::UserRole).toString());
    });
    go({});
}

void MoveDestinationPicker::go(QStringList segments)
{
    // Stored before the crumbs are rebuilt, since rebuildCrumbs() reads m_segments. The chosen
    // path therefore changes at once, without waiting for the sub-folders, and stays changed when
    // their loading fails.
    m_segments = segments;
    rebuildCrumbs();
    // Emptied before the request starts: a row left from the previous folder would, when clicked,
    // be appended to the new segments and give a path that mixes two folders.
    m_list->clear();
    m_status->setText(QStringLiteral("Chargement…"));
    m_status->show();
    // The number is raised for each request. If folder A is asked for as 1 and folder B as 2
    // before A answers, A's reply finds m_generation at 2 and leaves the list alone.
    fireAndForget(load(segments, ++m_generation), QStringLiteral("dossiers de destination"));
}

void MoveDestinationPicker::rebuildCrumbs()
{
    while (QLayoutItem* item = m_crumbs->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The root takes index 0, so a crumb's index is also the number of segments that lead to it.
    // For {"a", "b"}, crumb 1 is "a" and keeps mid(0, 1), while crumb 0 keeps none and means the
    // root.
    QStringList names { QStringLiteral("Accueil") };
    names.append(m_segments);
    for (int depth = 0; depth < names.size(); ++depth) {
        if (depth > 0)
            m_crumbs->addWidget(new QLabel(QStringLiteral("›"), m_crumbHost));
        auto* crumb = new QToolButton(m_crumbHost);
        crumb->setText(displayName(names.at(depth)));
        crumb->setAutoRaise(true);
        crumb->setObjectName(QStringLiteral("move-picker-crumb-%1").arg(depth));
        // The last crumb is the folder being shown, so it is bold and disabled. At the root that
        // is the single crumb.
        const bool current = depth == names.size() - 1;
        if (current) {
            QFont bold = crumb->font();
            bold.setBold(true);
            crumb->setFont(bold);
            crumb->setEnabled(false);
        } else {
            QPalette link = crumb->palette();
            link.setColor(QPalette::ButtonText, palette().color(QPalette::Highlight));
            crumb->setPalette(link);
            crumb->setCursor(Qt::PointingHandCursor);
        }
        connect(crumb, &QToolButton::clicked, this, [this, depth] { go(m_segments.mid(0, depth)); });
        m_crumbs->addWidget(crumb);
    }
    m_crumbs->addStretch(1);
}

QCoro::Task<> MoveDestinationPicker::load(QStringList segments, quint64 generation)
{
    // The picker can be destroyed while the reply is awaited. This pointer then turns null and is
    // tested before any member is read.
    const QPointer<MoveDestinationPicker> self(this);
    const std::optional<QString> path
        = segments.isEmpty() ? std::nullopt : std::optional<QString>(segments.join(QLatin1Char('/')));
    // A failure is kept here and shown after the generation check, so that a late error from an
    // abandoned folder does not replace the status of the current one.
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
        if (!entry.isFolder)
            continue;
        auto* row = new QListWidgetItem(folderIcon, displayName(entry.name));
        row->setData(Qt::UserRole, entry.name);
        m_list->addItem(row);
    }
    // Counts rows, not received entries: a folder that holds nothing but files also reads as
    // having no sub-folder.
    m_status->setText(m_list->count() == 0 ? QStringLiteral("Aucun sous-dossier ici.") : QString());
    m_status->setVisible(m_list->count() == 0);
}

QCoro::Task<std::optional<QString>> promptMoveDestination(QWidget* context, PublicConsumerRemoteDatasource& datasource,
    QString token, std::optional<QString> sessionToken)
{
    auto* picker = new MoveDestinationPicker(datasource, token, sessionToken);
    const AppDialog::ActionsBuilder actions = [picker](AppDialog* dialog) {
        auto* cancel = new AppButton(QStringLiteral("Annuler"), AppButtonVariant::Text);
        QObject::connect(cancel, &AppButton::clicked, dialog, [dialog] { dialog->dismiss(); });
        auto* here = new AppButton(QStringLiteral("Déplacer ici"), AppButtonVariant::Primary);
        here->setObjectName(QStringLiteral("move-picker-here"));
        here->setLeadingIcon(AppIconGlyph::FolderMove);
        // The path is read at the moment of the click, so it is the folder then shown and not the
        // one open when the button was built.
        QObject::connect(here, &AppButton::clicked, dialog, [dialog, picker] { dialog->done(picker->chosenPath()); });
        return QList<QWidget*> { cancel, here };
    };
    const QString title = QStringLiteral("Déplacer vers");
    const std::optional<QVariant> result = co_await AppDialog::show(
        context, title, picker, actions, AppDialogVariant::Standard, AppIconGlyph::FolderMove);
    // The root's path is an empty string, yet a QVariant holding it is still valid. Validity
    // therefore tells "move to the root" from a dismissed dialog; a test for empty text would
    // confuse the two.
    if (!result || !result->isValid())
        co_return std::nullopt;
    co_return result->toString();
}

} // namespace korvane

#include "moc_move_destination_picker.cpp"
