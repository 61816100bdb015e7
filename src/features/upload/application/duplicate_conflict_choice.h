#pragma once

namespace korvane {

// The answer to "a file of this name already exists": upload it as well (the service
// then gives it a free name) or leave it out.
enum class DuplicateConflictChoice { keepBoth, cancel };

} // namespace korvane
