// Shows, in the light or dark theme, a window with the browser's status bar and the
// transfers card holding running, done and failed rows ("panel"), or the duplicate-name
// dialog over it ("duplicate").
#include "design_system/desktop/desktop_status_bar.h"
#include "design_system/desktop/status_bar_segment.h"
#include "design_system/theme/app_theme.h"
#include "features/files/application/files_status_bar_model.h"
#include "features/files/presentation/files_desktop_status_bar.h"
#include "features/upload/presentation/duplicate_conflict_dialog.h"
#include "features/upload/presentation/floating_upload_panel.h"
#include "features/upload/presentation/transfers_card.h"
#include "preview_support/preview_command_line.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using korvane::UploadStatus;
using korvane::UploadTask;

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
    const qint64 mb = 1024 * 1024;
    return {
        previewTask("t1", "Présentation client — version finale annotée par l'équipe commerciale.pptx",
            UploadStatus::uploading, 23 * mb / 2, 31 * mb),
        previewTask("t2", "Budget 2026.xlsx", UploadStatus::queued, 0, 420 * 1024),
        previewTask(
            "t3", "Photos séminaire.zip", UploadStatus::failed, 0, 96 * mb, QStringLiteral("HTTP 507 quota exceeded")),
        previewTask("t4", "Contrat signé.pdf", UploadStatus::completed, 2 * mb, 2 * mb),
        previewTask("t5", "Notes de réunion.md", UploadStatus::canceled, 0, 12 * 1024),
    };
}

korvane::DesktopStatusBar* previewStatusBar(QWidget* parent)
{
    korvane::FilesStatusBarInputs inputs;
    inputs.drive = korvane::FilesStatusBarInputs::DriveSummary { false, QStringLiteral("Atelier Lumière") };
    inputs.quota = korvane::FilesQuotaSummary { true, 8'600'000'000, 10'000'000'000, 0.85 };
    inputs.pinnedCount = 12;
    inputs.selectedCount = 3;
    inputs.selectedBytes = 5'400'000;
    inputs.activeUploads = 2;
    const korvane::FilesStatusBarModel model = korvane::FilesStatusBarModel::build(inputs);
    const korvane::ColorScheme colors = korvane::AppTheme::of(parent).colors();
    auto* bar = new korvane::DesktopStatusBar(korvane::FilesDesktopStatusBar::kMinimumWindowWidth, parent);
    QList<QWidget*> leading;
    for (const korvane::FilesStatusSegment& spec : model.leading)
        leading.append(korvane::FilesDesktopStatusBar::makeSegment(spec, colors));
    QList<QWidget*> trailing;
    for (const korvane::FilesStatusSegment& spec : model.trailing)
        trailing.append(korvane::FilesDesktopStatusBar::makeSegment(spec, colors));
    bar->setSegments(leading, trailing);
    return bar;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    korvane::preview::PreviewCommandLine commandLine(
        QStringLiteral("scene"), QStringLiteral("panel or duplicate"), QStringLiteral("panel"), 1280);
    commandLine.process(app);

    QWidget window;
    window.setGeometry(0, 0, commandLine.width(), 760);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* content = new QLabel(QStringLiteral("Tous les fichiers"), &window);
    content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    content->setContentsMargins(24, 24, 24, 24);
    column->addWidget(content, 1);
    column->addWidget(previewStatusBar(&window));

    auto* card = new korvane::TransfersCard(content);
    card->setTasks(previewTasks());
    const int cardWidth = korvane::FloatingUploadPanel::kMaxWidth;
    const int margin = korvane::FloatingUploadPanel::kMargin;
    window.show();
    const int cardHeight = std::min(card->fullHeight(), korvane::FloatingUploadPanel::kMaxHeight);
    card->setGeometry(
        content->width() - margin - cardWidth, content->height() - margin - cardHeight, cardWidth, cardHeight);
    card->show();

    if (commandLine.scene() == QLatin1String("duplicate")) {
        QTimer::singleShot(200, &window, [&window] {
            korvane::DuplicateConflictDialog::open(&window, QStringLiteral("Rapport annuel 2025.pdf"), 2);
        });
    }
    return app.exec();
}
