#pragma once

#include <memory>

namespace korvane {
class FileOpener;
class ServiceLocator;
} // namespace korvane

namespace korvane::locator {

// A file opener with the services of the moment; the mirror's file wins over a cached
// copy when the engine maps the item. An item opened by id is judged by the service's
// answer when the machine is connected, else by the cached tree. One per attempt to
// open a file.
std::shared_ptr<FileOpener> makeFileOpener(ServiceLocator& locator);

} // namespace korvane::locator
