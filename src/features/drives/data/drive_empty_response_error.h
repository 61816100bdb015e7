#pragma once

#include <stdexcept>

namespace korvane {

// A single-drive read answered with no body.
class DriveEmptyResponseError : public std::runtime_error {
public:
    DriveEmptyResponseError() : std::runtime_error("Reponse vide") {}
};

} // namespace korvane
