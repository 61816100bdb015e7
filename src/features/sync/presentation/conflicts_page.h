#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QStackedLayout;

namespace korvane {

class ConflictTile;
class ConflictsCubit;
class RowListHost;
struct ConflictView;

// The pending sync conflicts ("/conflicts"), newest first, each with its three choices.
// onBack, when given, puts a back button before the title. The page owns its state
// holder and closes it when it goes.
class ConflictsPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Conflits de synchronisation");
    static inline const QString kRefreshTooltip = QStringLiteral("Rafraichir");
    static inline const QString kLoadFailed = QStringLiteral("Impossible de charger les conflits");
    static inline const QString kRetry = QStringLiteral("Réessayer");
    static inline const QString kEmptyTitle = QStringLiteral("Aucun conflit");
    static inline const QString kEmptyText = QStringLiteral("Tous vos fichiers sont synchronises.");
    static inline const QString kResolutionFailed = QStringLiteral("Le conflit n'a pas pu être résolu : ");

    explicit ConflictsPage(
        std::unique_ptr<ConflictsCubit> cubit, std::function<void()> onBack = {}, QWidget* parent = nullptr);
    ~ConflictsPage() override;

private:
    QWidget* buildTopBar(const std::function<void()>& onBack);
    QWidget* buildErrorView(QWidget* parent);
    void render();
    void showConflicts(const std::vector<ConflictView>& conflicts);
    ConflictTile* createTile(const ConflictView& conflict, QWidget* parent);
    void load();

    std::unique_ptr<ConflictsCubit> m_cubit;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorDetail = nullptr;
    QWidget* m_list = nullptr;
    QLabel* m_resolutionError = nullptr;
    RowListHost* m_rows = nullptr;
};

} // namespace korvane
