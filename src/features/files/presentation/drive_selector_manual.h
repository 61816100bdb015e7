#pragma once

#include <QWidget>

namespace korvane {

class AppTextField;

// The drive selector's fallback when no drive can be listed: the reason in a warning
// box and a field for a drive's id, which "Ouvrir" submits trimmed (nothing when
// blank), with "Réessayer" to list the drives again.
class DriveSelectorManual : public QWidget {
    Q_OBJECT
public:
    static inline const QString kNoDrive = QStringLiteral("Aucun drive accessible. Saisissez un UUID manuellement.");

    DriveSelectorManual(const QString& message, const QString& initialId, QWidget* parent = nullptr);

Q_SIGNALS:
    void submitted(const QString& driveId);
    void retryRequested();

private:
    void submit();

    AppTextField* m_field;
};

} // namespace korvane
