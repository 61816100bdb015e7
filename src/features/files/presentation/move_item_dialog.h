#pragma once

#include "core/common/lifetime_guard.h"
#include "shared_models/drive_item.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QWidget>
#include <map>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace korvane {

class FilesRepository;

// What the destination picker is opened for.
struct MoveDestinationRequest {
    QString driveId;
    // The folder the browser shows; it cannot receive what already lies in it.
    QString currentFolderId;
    // The folder being moved or copied (for a selection, its first item when that is a
    // folder): neither it nor anything inside it can be the destination.
    QSet<QString> movingFolderIds;
};

// The drive's folders as a tree that loads each level when it is opened, up to three
// levels deep. The current folder and the moving folders are greyed: they can be
// neither chosen nor opened, which also keeps their sub-folders out of reach.
class MoveFolderTree : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxDepth = 2;

    MoveFolderTree(FilesRepository& files, MoveDestinationRequest request, QWidget* parent = nullptr);
    ~MoveFolderTree() override;

    const std::optional<QString>& selectedId() const { return m_selected; }
    bool isDisabled(const QString& folderId) const;

Q_SIGNALS:
    void selectionChanged(const std::optional<QString>& folderId);

private:
    struct Node {
        DriveItem folder;
        int depth = 0;
        bool expanded = false;
        std::optional<QList<int>> children;
    };

    QCoro::Task<> loadRoot();
    QCoro::Task<> expand(int key);
    void toggle(int key);
    void select(const QString& folderId);
    void rebuild();
    void addRows(const QList<int>& keys);
    QWidget* rowOf(int key) const;
    void focusNeighbour(int key, int step);
    int addNode(const DriveItem& folder, int depth);
    void dropNodes(const QList<int>& keys);

    FilesRepository& m_files;
    MoveDestinationRequest m_request;
    std::optional<QList<int>> m_roots;
    std::optional<QString> m_error;
    std::map<int, Node> m_nodes;
    int m_nextKey = 0;
    std::optional<QString> m_selected;
    QVBoxLayout* m_rows;
    LifetimeGuard m_guard;
};

// The picker of a destination folder for a move or a copy: the folder tree, "Annuler"
// and "Déplacer ici", enabled while a folder is chosen.
class MoveItemDialog {
public:
    // The chosen folder id; none when the user cancels or clicks outside.
    static QCoro::Task<std::optional<QString>> show(
        QWidget* context, FilesRepository& files, MoveDestinationRequest request);
};

} // namespace korvane
