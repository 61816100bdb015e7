#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QStackedLayout;
class QVBoxLayout;

namespace korvane {

class AppButton;
class CommentsRemoteDatasource;
class ItemCommentsCubit;
class ItemLockCubit;
class ItemTagsCubit;
class PlatformPaths;
class VersionRemoteDatasource;
class VersionsCubit;
struct FileComment;
struct FileVersion;

using SignedInUserId = std::function<std::optional<QString>()>;

// The details panel's comments: the thread over a composer. Publishing empties the
// composer at once; a text the service refused is not put back.
class ItemCommentsTab : public QWidget {
    Q_OBJECT
public:
    ItemCommentsTab(CommentsRemoteDatasource& remote, QString driveId, QString itemId, SignedInUserId userId,
        QWidget* parent = nullptr);
    ~ItemCommentsTab() override;

    ItemCommentsCubit& cubit() { return *m_cubit; }
    QPlainTextEdit* composer() const { return m_composer; }
    // Publishes the composer's text; what the button and Enter do.
    QCoro::Task<> publish();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    QWidget* commentRow(const FileComment& comment, bool mine);
    QCoro::Task<> editComment(QString commentId, QString message);

    std::unique_ptr<ItemCommentsCubit> m_cubit;
    SignedInUserId m_userId;
    QStackedLayout* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QPlainTextEdit* m_composer = nullptr;
    QAbstractButton* m_send = nullptr;
};

// The item's tags as removable chips, and a field that adds one.
class TagChipsEditor : public QWidget {
    Q_OBJECT
public:
    TagChipsEditor(ItemTagsCubit& cubit, QString driveId, QString itemId, QWidget* parent = nullptr);

    // Another item: the half-typed tag goes, and that item's tags load.
    void setItem(const QString& driveId, const QString& itemId);
    QLineEdit* input() const { return m_input; }
    QCoro::Task<> addTyped();

private:
    void render();
    void updateAddButton();

    ItemTagsCubit& m_cubit;
    QString m_driveId;
    QString m_itemId;
    QProgressBar* m_progress = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_loaded = nullptr;
    QWidget* m_chips = nullptr;
    QLineEdit* m_input = nullptr;
    QAbstractButton* m_add = nullptr;
};

// The details panel's tags tab: one holder for the item and the editor beneath it.
class ItemTagsTab : public QWidget {
    Q_OBJECT
public:
    ItemTagsTab(std::unique_ptr<ItemTagsCubit> cubit, QString driveId, QString itemId, QWidget* parent = nullptr);
    ~ItemTagsTab() override;
    TagChipsEditor* editor() const { return m_editor; }

private:
    std::unique_ptr<ItemTagsCubit> m_cubit;
    TagChipsEditor* m_editor = nullptr;
};

// "Verrou" in the information tab of a file: who holds the lock and until when, and
// the actions the signed-in user may take.
class LockSection : public QWidget {
    Q_OBJECT
public:
    LockSection(std::unique_ptr<ItemLockCubit> cubit, QString driveId, QString itemId, QWidget* parent = nullptr);
    ~LockSection() override;
    ItemLockCubit& cubit() { return *m_cubit; }

private:
    void render();

    std::unique_ptr<ItemLockCubit> m_cubit;
    QString m_driveId;
    QString m_itemId;
    QVBoxLayout* m_content = nullptr;
};

// The stored versions of one file in a sheet anchored to the bottom of the window,
// 75 % of its height.
class VersionHistoryDrawer : public QWidget {
    Q_OBJECT
public:
    VersionHistoryDrawer(VersionRemoteDatasource& remote, const PlatformPaths& paths, QString driveId, QString itemId,
        QString itemName, QWidget* parent = nullptr);
    ~VersionHistoryDrawer() override;

    // Opens the drawer over the context's window; completes when it closes.
    static QCoro::Task<> show(QWidget* context, VersionRemoteDatasource& remote, const PlatformPaths& paths,
        QString driveId, QString itemId, QString itemName);
    static VersionHistoryDrawer* open(QWidget* context, VersionRemoteDatasource& remote, const PlatformPaths& paths,
        QString driveId, QString itemId, QString itemName);

    VersionsCubit& cubit() { return *m_cubit; }
    QCoro::Task<> download(qint64 versionNumber);
    QCoro::Task<> confirmRestore(qint64 versionNumber);

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void render();
    void place();
    void showMenu(const FileVersion& version, QWidget* anchor);

    // What held the window's focus as the drawer opened: it gets it back as it closes.
    QPointer<QWidget> m_previousFocus;
    std::unique_ptr<VersionsCubit> m_cubit;
    QString m_driveId;
    QString m_itemId;
    QString m_itemName;
    QWidget* m_sheet = nullptr;
    QVBoxLayout* m_body = nullptr;
};

// The details panel's versions tab: the latest versions, and the whole history in the
// drawer. Its holder is its own: a change made in the drawer shows here on the next visit.
class ItemVersionsTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShown = 5;

    ItemVersionsTab(VersionRemoteDatasource& remote, const PlatformPaths& paths, QString driveId, QString itemId,
        QString itemName, QWidget* parent = nullptr);
    ~ItemVersionsTab() override;

private:
    void render();

    VersionRemoteDatasource& m_remote;
    const PlatformPaths& m_paths;
    std::unique_ptr<VersionsCubit> m_cubit;
    QString m_driveId;
    QString m_itemId;
    QString m_itemName;
    QVBoxLayout* m_rows = nullptr;
    AppButton* m_seeAll = nullptr;
};

} // namespace korvane
