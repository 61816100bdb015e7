#pragma once

#include "features/files/application/item_permission_cubit.h"
#include "features/preview/application/preview_cubit.h"
#include "features/preview/presentation/preview_page_dependencies.h"
#include "features/preview/presentation/viewer_page.h"
#include "shared_models/drive_item.h"
#include "shared_models/failure.h"

#include <QCoroTask>
#include <memory>

namespace korvane {

class AppIconButton;

// The in-app preview of one file over the whole window: the service's rendering of it
// (or a vector image from its own source), zoomable, with the ways to read a document
// page by page, open the file with a local application, and see its information.
class PreviewPage : public ViewerPage {
    Q_OBJECT
public:
    PreviewPage(PreviewPageDependencies deps, DriveItem item, QWidget* parent = nullptr);
    ~PreviewPage() override;

    // Opens the page over the context's window and starts loading.
    static PreviewPage* open(QWidget* context, PreviewPageDependencies deps, DriveItem item);

    const PreviewCubit& cubit() const { return *m_cubit; }
    static inline const QString kBlockedText
        = QStringLiteral("Ce fichier est bloqué par l'analyse de sécurité et ne peut pas être ouvert.");

private:
    void buildActions();
    void render();
    void setContent(QWidget* content);
    void showError(const Failure& failure);
    QWidget* unsupportedView();
    QWidget* tooLargeView(const PreviewTooLarge& tooLarge);
    // A picture refused for the size or proportions it announces: no retry would help.
    QWidget* pictureRefusedView();
    QWidget* externalButton(bool primary);
    void showReady(const PreviewReady& ready);
    QCoro::Task<> decodeInto(QByteArray bytes, bool photo);
    void openExternally();
    void openEditor();
    void followPermission();
    void showInfo();

    PreviewPageDependencies m_deps;
    DriveItem m_item;
    PreviewKind m_kind;
    bool m_office;
    PreviewCubit* m_cubit;
    std::unique_ptr<ItemPermissionCubit> m_permission;
    AppIconButton* m_editorAction = nullptr;
    QWidget* m_contentHost;
    QWidget* m_content = nullptr;
};

} // namespace korvane
