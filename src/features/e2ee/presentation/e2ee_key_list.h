#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace korvane {

class E2eeKeyRow;
struct UserPublicKey;

// The rows of the registered keys in the order received, a 1 px divider between two.
class E2eeKeyList : public QWidget {
    Q_OBJECT
public:
    explicit E2eeKeyList(const QList<UserPublicKey>& keys, QWidget* parent = nullptr);

    const QList<E2eeKeyRow*>& rows() const { return m_rows; }

Q_SIGNALS:
    void revokeRequested(const QString& fingerprint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<E2eeKeyRow*> m_rows;
};

} // namespace korvane
