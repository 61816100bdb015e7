#pragma once

#include <stdexcept>

namespace korvane {

// The upload stopped because its task was canceled.
class UploadCanceledError : public std::runtime_error {
public:
    UploadCanceledError()
        : std::runtime_error("Envoi annule")
    {
    }
};

} // namespace korvane
