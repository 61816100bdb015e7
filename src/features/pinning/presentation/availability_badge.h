#pragma once

#include <QWidget>

namespace korvane {

// Whether an item is kept on this device: the offline pin in the primary colour ("Gardé
// sur cet appareil (hors ligne)"), or a cloud in on-surface-variant ("En ligne
// uniquement").
class AvailabilityBadge : public QWidget {
    Q_OBJECT
public:
    static inline const QString kPinnedTooltip = QStringLiteral("Gardé sur cet appareil (hors ligne)");
    static inline const QString kOnlineTooltip = QStringLiteral("En ligne uniquement");

    explicit AvailabilityBadge(bool pinned, int size = 16, QWidget* parent = nullptr);

    bool isPinned() const { return m_pinned; }
    QSize sizeHint() const override { return { m_size, m_size }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pinned;
    int m_size;
};

} // namespace korvane
