#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace korvane {

class PublicConsumerRemoteDatasource;
struct PublicComment;

// The read-only comments of a shared file, asked for once when the panel is created.
class PublicCommentsPanel : public QWidget {
    Q_OBJECT
public:
    // Each comment is a row of widgets: a link that others filled with comments without
    // end shows this many, in the order received, and says how many more it holds.
    static constexpr int kMaxShown = 500;

    static QString moreText(qsizetype hidden);

    PublicCommentsPanel(PublicConsumerRemoteDatasource& datasource, const QString& token,
        const std::optional<QString>& path, const std::optional<QString>& sessionToken, QWidget* parent = nullptr);

Q_SIGNALS:
    void settled();

private:
    static QCoro::Task<> load(QPointer<PublicCommentsPanel> panel, PublicConsumerRemoteDatasource* datasource,
        QString token, std::optional<QString> path, std::optional<QString> sessionToken);
    void showComments(const QList<PublicComment>& comments);
    void showNote(const QString& text);
    void setBody(QWidget* body);

    QVBoxLayout* m_layout;
    QWidget* m_body = nullptr;
};

} // namespace korvane
