#pragma once

#include <stdexcept>

namespace korvane {

// The service assembled the blocks but named no item.
class FinalizeMissingItemIdException : public std::runtime_error {
public:
    FinalizeMissingItemIdException()
        : std::runtime_error("Reponse finalize sans itemId")
    {
    }
};

} // namespace korvane
