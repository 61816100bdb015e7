#pragma once

#include "features/docs/domain/docs_session.h"
#include "features/docs/presentation/docs_editor_services.h"
#include "shared_models/drive_item.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QStackedLayout;

namespace korvane {

class DocsEditorLaunch;
class DocsSessionCubit;
class Failure;

// The page shown while an office document is open in the online editor: it asks for the
// session, launches the editor (its own window, else the browser), says where it is,
// offers to reopen it, and has the drive refreshed once after each launch. It covers the
// window it is opened on until "Retour" or its back button.
class DocsEditorPage : public QWidget {
    Q_OBJECT
public:
    DocsEditorPage(DocsEditorServices services, DriveItem item, DocsAccessLevel level, QWidget* parent = nullptr);
    ~DocsEditorPage() override;

    // Shows the page over the context's window; it deletes itself when closed.
    static DocsEditorPage* open(QWidget* context, DocsEditorServices services, DriveItem item, DocsAccessLevel level);

    // "Consultation : <name>" or "Edition : <name>".
    static QString titleFor(const QString& name, DocsAccessLevel level);

    void requestSession();
    // Hides the page, tells closed() and deletes it later.
    void leave();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildTopBar();
    QWidget* buildReadyView();
    QWidget* buildErrorView(const Failure& failure);
    void render();
    void launchEditor();
    void refreshPlacement();

    DocsEditorServices m_services;
    DriveItem m_item;
    DocsAccessLevel m_level;
    std::unique_ptr<DocsSessionCubit> m_cubit;
    DocsEditorLaunch* m_launch;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_readyView = nullptr;
    QPointer<QWidget> m_errorView;
    QLabel* m_engineIcon = nullptr;
    QLabel* m_engineTitle = nullptr;
    QLabel* m_whereText = nullptr;
    bool m_closing = false;
    QPointer<QWidget> m_previousFocus;
};

} // namespace korvane
