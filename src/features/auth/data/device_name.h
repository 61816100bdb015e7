#pragma once

#include <QString>

#include <functional>

namespace korvane {

class Environment;

// The name this computer registers its app token under.
using DeviceNameFunction = std::function<QString()>;

// "Korvane linux (<host name>)"; "Korvane linux" when the host name is empty;
// "Korvane appareil" when it cannot be read. The word after "Korvane" names the
// operating system the client runs on.
QString defaultDeviceName(const Environment& environment);

} // namespace korvane
