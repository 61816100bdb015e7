/*
 * Defines the stages of loading a drives list as one variant, so a list and a failure can never be
 * held together. The initial state comes first, which makes it the variant's default value.
 */
#pragma once

#include "features/drives/domain/drive.h"
#include "shared_models/failure.h"

#include <QList>
#include <variant>

namespace korvane {

struct DrivesListInitial {
    // Without data, two values are equal.
    bool operator==(const DrivesListInitial&) const = default;
};
struct DrivesListLoading {
    bool operator==(const DrivesListLoading&) const = default;
};
// In the service's order.
struct DrivesListLoaded {
    QList<Drive> drives;
    bool operator==(const DrivesListLoaded&) const = default;
};
struct DrivesListError {
    Failure failure;
    bool operator==(const DrivesListError& other) const { return failure == other.failure; }
};

using DrivesListState = std::variant<DrivesListInitial, DrivesListLoading, DrivesListLoaded, DrivesListError>;

} // namespace korvane
