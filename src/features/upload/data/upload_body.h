#pragma once

#include "services/network/multipart_form.h"

namespace korvane {

// A request body streamed from disk: a factory that opens a fresh device for each send
// (so that a replay after a token renewal can read it again), and its exact length.
struct UploadBody {
    DeviceFactory open;
    qint64 size = 0;
};

} // namespace korvane
