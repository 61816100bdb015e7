/*
 * Defines the confirmation interface's virtual destructor out of line, in one place.
 */
#include "services/cleanup/discard_confirmation.h"

namespace korvane {

DiscardConfirmation::~DiscardConfirmation() = default;

} // namespace korvane
