#pragma once

#include "features/sharing/domain/public_link_metadata.h"
#include "features/sharing/presentation/public_pages_context.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;

namespace korvane {

class PublicFolderCubit;

// The file the view shows and how to reach it.
struct PublicFileViewArgs {
    QString token;
    PublicLinkMetadata metadata;
    QString name;
    std::optional<QString> mimeType;
    std::optional<qint64> sizeBytes;
    std::optional<QDateTime> modifiedAt;
    // Inside a shared folder; none for the file of a single-file link.
    std::optional<QString> path;
    std::optional<QString> sessionToken;
};

// The viewer's height for the height available below the top bar.
int publicViewerHeight(int available);

// "Partagé par <sharer>", else "Partagé via Korvane".
QString publicSharerFact(const PublicLinkMetadata& metadata);
// The facts line under a shared file's name.
QString publicFileFacts(const PublicFileViewArgs& file);

// The top bar of the share page: the product, then "Non connecté" and "Se connecter",
// whether or not a user is signed in.
class ShareAppBar : public QWidget {
    Q_OBJECT
public:
    explicit ShareAppBar(std::function<void(const QString&)> go, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One shared file: its header with "Télécharger" when the link allows it, its preview,
// its comments when the link allows them, and the footer. Opened over a folder, the header
// begins with a back button running `goBack`; a single-file link has none.
class PublicFileView : public QWidget {
    Q_OBJECT
public:
    PublicFileView(const PublicPagesContext& context, PublicFolderCubit& cubit, PublicFileViewArgs file,
        QWidget* parent = nullptr, std::function<void()> goBack = {});

Q_SIGNALS:
    // A download ended: true when the file was stored.
    void downloadFinished(bool stored);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static QCoro::Task<> download(QPointer<PublicFileView> view, PublicFolderCubit* cubit, QString name,
        std::optional<QString> path);
    void reportDownload(bool stored);

    PublicPagesContext m_context;
    PublicFolderCubit& m_cubit;
    PublicFileViewArgs m_file;
    QWidget* m_viewerBox = nullptr;
    QWidget* m_bar = nullptr;
};

} // namespace korvane
