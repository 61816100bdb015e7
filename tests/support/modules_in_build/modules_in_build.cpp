// Linked into the programs of the build tree that use the HTTP client (tests, tools,
// benches): they do not live beside the application, where the client looks for the
// module it transfers content with, so they are pointed at the build's before main().
#include "services/network/content_transfer.h"

#include <QString>

namespace {

[[maybe_unused]] const bool pointedAtTheBuildsModule = [] {
    korvane::setContentTransferModulePath(QStringLiteral(KORVANE_CONTENT_TRANSFER_MODULE_PATH));
    return true;
}();

} // namespace
