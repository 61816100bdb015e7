#pragma once

#include <stdexcept>

namespace korvane {

// More unsynced local work appeared between the question and the purge than the user
// agreed to drop; the purge changed nothing.
class UnsyncedWorkChangedError : public std::runtime_error {
public:
    UnsyncedWorkChangedError()
        : std::runtime_error("De nouvelles modifications locales non synchronisees sont apparues")
    {
    }
};

} // namespace korvane
