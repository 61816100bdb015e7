#pragma once

#include <QByteArray>
#include <cstddef>

struct evp_md_ctx_st;

namespace korvane {

// SHA-256 through OpenSSL of bytes held at once, as 64 lower-case hexadecimal
// characters. Thread-safe.
QByteArray sha256Hex(const void* data, std::size_t size);

// SHA-256 through OpenSSL over bytes handed in pieces, given as 64 lower-case
// hexadecimal characters. Reusable: finishing starts a new digest. Not thread-safe; one
// object per thread.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void update(const void* data, std::size_t size);
    QByteArray finishHex();
    // The digest of what was handed so far, leaving the stream open for more.
    QByteArray peekHex() const;

private:
    void restart();

    evp_md_ctx_st* m_context;
};

} // namespace korvane
