#pragma once

#include <QPoint>
#include <QWidget>
#include <memory>

class QStackedLayout;

namespace korvane {

class CachedCopyOpener;
class PinnedCubit;
class PinnedListRow;
class RowListHost;
class PinningService;
struct PinnedItemDetail;

// The screen of the items kept on this device ("/pinned"): every pinned file and
// folder, newest pin first, each with a way to unpin it; a file opens from its local
// copy. A row's right click or menu key offers the same actions.
class PinnedPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Disponibles hors ligne");
    static inline const QString kEmptyTitle = QStringLiteral("Aucun élément hors ligne");
    static inline const QString kEmptyText = QStringLiteral(
        "Choisissez « Toujours garder sur cet appareil » sur un fichier ou dossier pour y accéder hors ligne.");
    static inline const QString kErrorTitle = QStringLiteral("Impossible de lire les éléments hors ligne.");
    static inline const QString kOpenLabel = QStringLiteral("Ouvrir");

    // "« <name> » disponible en ligne uniquement", shown once unpinning is asked for.
    static QString unpinnedText(const QString& displayName);

    PinnedPage(PinningService& service, CachedCopyOpener& opener, QWidget* parent = nullptr);
    ~PinnedPage() override;

private:
    QWidget* buildTopBar();
    void render();
    void showItems(const std::vector<PinnedItemDetail>& items);
    PinnedListRow* createRow(const PinnedItemDetail& item, QWidget* parent);
    void unpin(const PinnedItemDetail& item);
    void open(const PinnedItemDetail& item);
    void showMenu(const PinnedItemDetail& item, QPoint globalPosition, PinnedListRow* row);

    std::unique_ptr<PinnedCubit> m_cubit;
    CachedCopyOpener& m_opener;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_error = nullptr;
    QWidget* m_list = nullptr;
    RowListHost* m_rows = nullptr;
};

} // namespace korvane
