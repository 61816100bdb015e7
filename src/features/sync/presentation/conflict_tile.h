#pragma once

#include "features/sync/application/conflict_view.h"

#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace korvane {

// One pending conflict on the conflicts screen: the item, what happened, when it was
// found, what the cache knows of the local version, and the three choices.
class ConflictTile : public QWidget {
    Q_OBJECT
public:
    static inline const QString kKeepLocalLabel = QStringLiteral("Garder ma version");
    static inline const QString kKeepRemoteLabel = QStringLiteral("Garder version serveur");
    static inline const QString kKeepBothLabel = QStringLiteral("Garder les deux");

    explicit ConflictTile(const ConflictView& conflict, QWidget* parent = nullptr);

    const ConflictView& conflict() const { return m_conflict; }
    // Shows the newer state of the same conflict in place.
    void setConflict(const ConflictView& conflict);

    // "Modifié des deux côtés" for "update_update", ...; an unknown kind as it is.
    static QString kindLabel(const QString& kind);
    // Local time, "yyyy-MM-dd HH:mm:ss".
    static QString formatTime(const QDateTime& time);
    // "Taille locale … - Modifié le …", when the size or the update time is known.
    static std::optional<QString> metadataLine(const ConflictView& conflict);
    // "Empreinte " and the first 12 characters of a non-empty content hash.
    static std::optional<QString> fingerprintLine(const ConflictView& conflict);

Q_SIGNALS:
    void keepLocalRequested();
    void keepRemoteRequested();
    void keepBothRequested();

private:
    static QString detectedLine(const ConflictView& conflict);
    void showDetailLines();
    void showDetailLine(QLabel*& line, const std::optional<QString>& text, const QString& name, int at);

    ConflictView m_conflict;
    QVBoxLayout* m_column = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_kind = nullptr;
    QLabel* m_detected = nullptr;
    QLabel* m_metadata = nullptr;
    QLabel* m_fingerprint = nullptr;
};

} // namespace korvane
