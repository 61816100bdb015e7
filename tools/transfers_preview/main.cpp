// Shows, in the light or dark theme, a window with the browser's status bar and the
// transfers card holding running, done and failed upload rows ("panel"), the
// duplicate-name dialog over it ("duplicate"), or the status bar in its sync error,
// offline and idle states above it ("status"), or the card docked with 100 rows
// ("many"), or an upload failed for want of the network, the status bar offline
// ("offline").
#include "design_system/desktop/desktop_status_bar.h"
#include "features/files/application/files_status_bar_model.h"
#include "features/upload/presentation/duplicate_conflict_dialog.h"
#include "features/upload/presentation/floating_upload_panel.h"
#include "features/upload/presentation/transfers_card.h"
#include "preview_support/preview_command_line.h"
#include "preview_support/preview_status_bar.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using korvane::UploadStatus;
using korvane::UploadTask;

// The id is read as Latin-1 but the name as UTF-8, because the sample names hold accents and
// dashes; keep ids plain ASCII. Leaving out the error gives a task with none.
UploadTask previewTask(const char* id, const char* name, UploadStatus status, qint64 uploaded, qint64 total,
    std::optional<QString> error = std::nullopt)
{
    UploadTask task;
    task.id = QString::fromLatin1(id);
    task.fileName = QString::fromUtf8(name);
    task.status = status;
    task.uploadedBytes = uploaded;
    task.totalBytes = total;
    task.error = std::move(error);
    return task;
}

QList<UploadTask> previewTasks()
{
    // The multiplier must come before the division: 23 * mb / 2 is 12,058,624 bytes, or 11.5 MiB,
    // whereas 23 / 2 * mb would lose the half and give 11 MiB. Against a total of 31 MiB the
    // running row stands at about 37 %.
    const qint64 mb = 1024 * 1024;
    return {
        previewTask("t1", "Présentation client — version finale annotée par l'équipe commerciale.pptx",
            UploadStatus::uploading, 23 * mb / 2, 31 * mb),
        previewTask(
            "t3", "Photos séminaire.zip", UploadStatus::failed, 0, 96 * mb, QStringLiteral("HTTP 507 quota exceeded")),
        previewTask("t4", "Contrat signé.pdf", UploadStatus::completed, 2 * mb, 2 * mb),
    };
}

QList<UploadTask> offlineTasks()
{
    // One row per outcome while the network is away: still queued at 0 bytes, failed with an error
    // text, and finished before. The failed size, 3 * mb / 2, is 1.5 MiB.
    const qint64 mb = 1024 * 1024;
    return {
        previewTask("o1", "Budget prévisionnel 2026.xlsx", UploadStatus::queued, 0, 4 * mb),
        previewTask("o2", "Compte rendu de réunion.docx", UploadStatus::failed, 0, 3 * mb / 2,
            QStringLiteral("NetworkFailure")),
        previewTask("o3", "Contrat signé.pdf", UploadStatus::completed, 2 * mb, 2 * mb),
    };
}

korvane::FilesStatusBarInputs previewInputs()
{
    korvane::FilesStatusBarInputs inputs;
    inputs.drive = korvane::FilesStatusBarInputs::DriveSummary { false, QStringLiteral("Atelier Lumière") };
    // 8.6 of 10 billion bytes is a ratio of 0.86, just over the 0.85 given last; lowering the used
    // bytes below 8.5 billion would put the sample on the other side of it.
    inputs.quota = korvane::FilesQuotaSummary { true, 8'600'000'000, 10'000'000'000, 0.85 };
    inputs.pinnedCount = 12;
    inputs.selectedCount = 3;
    inputs.selectedBytes = 5'400'000;
    inputs.activeUploads = 2;
    return inputs;
}

// The bar in the other states the sync status and the quota summary give it.
void addStatusVariants(QVBoxLayout* column, QWidget* parent)
{
    // Starts from the common sample and overrides some fields, so the 12 pinned files and 2 active
    // uploads carry over. A change in previewInputs therefore shows here too.
    korvane::FilesStatusBarInputs failing = previewInputs();
    failing.quota = korvane::FilesQuotaSummary { true, 9'900'000'000, 10'000'000'000, 0.85 };
    failing.selectedCount = 0;
    failing.sync = korvane::FilesStatusBarInputs::Sync::error;
    failing.syncErrorTitle = QStringLiteral("Une erreur est survenue. Réessayez dans quelques instants.");
    korvane::FilesStatusBarInputs offline = previewInputs();
    offline.drive = korvane::FilesStatusBarInputs::DriveSummary { true, QString() };
    // No total is given, so the used bytes have nothing to be measured against.
    offline.quota = korvane::FilesQuotaSummary { true, 1'250'000'000, std::nullopt };
    offline.pinnedCount = 0;
    // One item selected with 0 bytes, unlike the main sample, where 3 items come with a size.
    offline.selectedCount = 1;
    offline.selectedBytes = 0;
    offline.sync = korvane::FilesStatusBarInputs::Sync::offline;
    // Built from the defaults rather than from previewInputs, so none of the sample counts or the
    // drive leak into the idle bar.
    korvane::FilesStatusBarInputs idle;
    idle.quota = korvane::FilesQuotaSummary {};
    for (const korvane::FilesStatusBarInputs& inputs : { failing, offline, idle }) {
        // The column's own spacing is 0, so each bar needs this gap to stand apart from the one
        // above.
        column->addSpacing(16);
        column->addWidget(korvane::preview::statusBar(inputs, parent));
    }
}

// A long queue: the card is held at its highest and its rows scroll.
QList<UploadTask> manyUploads()
{
    QList<UploadTask> tasks;
    for (int index = 1; index <= 100; ++index) {
        // The id and name stay in named variables because previewTask takes bare pointers; they
        // must live until it has copied the text into the task.
        const QByteArray id = "u" + QByteArray::number(index);
        const QByteArray name = "Scan " + QByteArray::number(index) + ".pdf";
        // Only the first task runs, at 300,000 of 900,000 bytes, a third done; the other 99 wait
        // at 0.
        tasks.append(previewTask(id.constData(), name.constData(),
            index == 1 ? UploadStatus::uploading : UploadStatus::queued, index == 1 ? 300'000 : 0, 900'000));
    }
    return tasks;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(
        QStringLiteral("scene"), QStringLiteral("panel, duplicate, status, many or offline"), QStringLiteral("panel"), 1280);
    commandLine.process(app);

    QWidget window;
    const bool many = commandLine.scene() == QLatin1String("many");
    window.setGeometry(0, 0, commandLine.width(), many ? 900 : 760);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* content = new QLabel(QStringLiteral("Tous les fichiers"), &window);
    content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    content->setContentsMargins(24, 24, 24, 24);
    // The stretch of 1 gives the label all the height left over, which pushes the status bars to
    // the bottom edge.
    column->addWidget(content, 1);
    // Must come before the main bar is added, since the column stacks widgets in the order they
    // are added.
    if (commandLine.scene() == QLatin1String("status"))
        addStatusVariants(column, &window);
    const bool offline = commandLine.scene() == QLatin1String("offline");
    korvane::FilesStatusBarInputs inputs = previewInputs();
    if (offline)
        inputs.sync = korvane::FilesStatusBarInputs::Sync::offline;
    column->addWidget(korvane::preview::statusBar(inputs, &window));

    // The card is a child of the label but in no layout, so it floats over the content and has to
    // be placed by hand, in the label's coordinates.
    auto* card = new korvane::TransfersCard(content);
    if (many)
        card->setTasks(manyUploads());
    else if (offline)
        card->setTasks(offlineTasks());
    else
        card->setTasks(previewTasks());
    const int cardWidth = korvane::FloatingUploadPanel::kMaxWidth;
    const int margin = korvane::FloatingUploadPanel::kMargin;
    // Shown before the card is placed, because the layout gives the label its real size only then;
    // earlier, its width and height would be defaults and the card would land in the wrong spot.
    window.show();
    // Read after setTasks, so the height reflects the rows. A short list keeps its full height and
    // a long one stops at kMaxHeight.
    const int cardHeight = std::min(card->fullHeight(), korvane::FloatingUploadPanel::kMaxHeight);
    card->setGeometry(
        content->width() - margin - cardWidth, content->height() - margin - cardHeight, cardWidth, cardHeight);
    card->show();

    if (commandLine.scene() == QLatin1String("duplicate")) {
        // The timer fires only once app.exec() runs, so the dialog opens over a window already on
        // screen. Capturing the window by reference holds because it outlives the event loop.
        QTimer::singleShot(200, &window, [&window] {
            korvane::DuplicateConflictDialog::open(&window, QStringLiteral("Rapport annuel 2025.pdf"), 2);
        });
    }
    return app.exec();
}
