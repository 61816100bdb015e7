#pragma once

#include <QByteArray>
#include <cstddef>

namespace korvane {

// SHA-256 through OpenSSL, as 64 lower-case hexadecimal characters. Thread-safe.
QByteArray sha256Hex(const void* data, std::size_t size);

} // namespace korvane
