#pragma once
// SHA-256 over OpenSSL's EVP interface (which uses the CPU's SHA
// instructions where there are any).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

struct evp_md_ctx_st;

namespace larkhold {

using Digest = std::array<unsigned char, 32>;

struct DigestHash {
    std::size_t operator()(const Digest& d) const noexcept {
        std::size_t h;
        std::memcpy(&h, d.data(), sizeof h);  // the bytes are already uniformly spread
        return h;
    }
};

// 64 lower-case hexadecimal digits, first byte first, high nibble first.
std::string digest_hex(const Digest& d);

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&& other) noexcept : ctx_(other.ctx_) { other.ctx_ = nullptr; }
    Sha256& operator=(Sha256&& other) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, std::size_t len);
    // The digest of everything fed so far; the computation may go on.
    Digest peek() const;
    // A second computation that has been fed what this one has.
    Sha256 copy() const;
    // The digest of everything fed; the object must not be fed again
    // until restarted.
    Digest finish();
    // Starts a new computation in the same context (cheaper than a new one).
    void restart();

    static Digest of(const void* data, std::size_t len);

private:
    explicit Sha256(evp_md_ctx_st* ctx) : ctx_(ctx) {}
    evp_md_ctx_st* ctx_;
};

}  // namespace larkhold
