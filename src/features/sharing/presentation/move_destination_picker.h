#pragma once

#include <QCoroTask>
#include <QWidget>
#include <QString>
#include <QStringList>
#include <optional>

class QHBoxLayout;
class QLabel;
class QListWidget;

namespace korvane {

class PublicConsumerRemoteDatasource;

// The folder a visitor moves an entry into, browsed from the link's root. Every folder is
// offered; the service decides whether a move is valid. Accepted, the dialog's path is
// the chosen folder's from the root, empty text for the root itself. It is the content
// of the "Déplacer vers" dialog (promptMoveDestination).
class MoveDestinationPicker : public QWidget {
    Q_OBJECT
public:
    MoveDestinationPicker(PublicConsumerRemoteDatasource& datasource, QString token,
        std::optional<QString> sessionToken, QWidget* parent = nullptr);

    QString chosenPath() const { return m_segments.join(QLatin1Char('/')); }
    const QStringList& segments() const { return m_segments; }
    QListWidget* folders() const { return m_list; }
    // Shows the folder at `segments` and asks for its sub-folders.
    void go(QStringList segments);

private:
    QCoro::Task<> load(QStringList segments, quint64 generation);
    void rebuildCrumbs();

    PublicConsumerRemoteDatasource& m_datasource;
    QString m_token;
    std::optional<QString> m_session;
    QStringList m_segments;
    quint64 m_generation = 0;
    QWidget* m_crumbHost;
    QHBoxLayout* m_crumbs;
    QListWidget* m_list;
    QLabel* m_status;
};

// Opens "Déplacer vers" over the context's window; the chosen folder's path ("" for the
// root), or nothing when the visitor cancels.
QCoro::Task<std::optional<QString>> promptMoveDestination(QWidget* context, PublicConsumerRemoteDatasource& datasource,
    QString token, std::optional<QString> sessionToken);

} // namespace korvane
