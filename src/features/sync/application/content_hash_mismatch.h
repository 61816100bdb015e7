#pragma once

#include <stdexcept>

namespace korvane {

// A downloaded file whose SHA-256 is not the content hash the service announced.
class ContentHashMismatch : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace korvane
