#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace korvane {

// The generation dialog: the label typed, trimmed (possibly empty), or none when the
// dialog was cancelled or closed from outside.
QCoro::Task<std::optional<QString>> askNewKeyLabel(QWidget* context);

// The revocation dialog: true only when "Révoquer" was pressed.
QCoro::Task<bool> confirmKeyRevocation(QWidget* context);

} // namespace korvane
