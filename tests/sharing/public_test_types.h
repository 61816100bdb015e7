/*
 * Declares std::optional<QString> to Qt's meta-type system so test data columns can hold it.
 */
#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

Q_DECLARE_METATYPE(std::optional<QString>)
