/*
 * Wraps an OpenSSL digest context that each object owns alone: construction initialises it, update
 * feeds it, and finish or peek reads the 32 bytes out. After finish, restart has to come before
 * the next update. A failed digest call surfaces as std::runtime_error, a failed context
 * allocation as std::bad_alloc.
 */
#include "hasher/sha256.hpp"

#include <new>
#include <stdexcept>

#include <openssl/evp.h>

namespace larkhold {

namespace {

// Fetched once: the implicit fetch behind EVP_sha256() costs a lookup per
// initialisation, which shows when thousands of small files are hashed.
const EVP_MD* sha256_method() {
    // A null result is kept too, so later calls throw again without retrying the fetch.
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (md == nullptr) throw std::runtime_error("SHA-256 is not available");
    return md;
}

void check(int ok, const char* what) {
    if (ok != 1) throw std::runtime_error(what);
}

}  // namespace

std::string digest_hex(const Digest& d) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(64, '0');
    for (std::size_t i = 0; i < d.size(); ++i) {
        // The byte 0xa7 becomes "a7": 0xa7 >> 4 is 10, the digit 'a', and the low nibble is 7.
        out[2 * i] = digits[d[i] >> 4];
        out[2 * i + 1] = digits[d[i] & 0x0f];
    }
    return out;
}

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
    if (ctx_ == nullptr) throw std::bad_alloc();
    if (EVP_DigestInit_ex(ctx_, sha256_method(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx_);
        throw std::runtime_error("SHA-256 initialisation failed");
    }
}

Sha256::~Sha256() { EVP_MD_CTX_free(ctx_); }

Sha256& Sha256::operator=(Sha256&& other) noexcept {
    // Moving onto itself would otherwise free the context it is about to keep.
    if (this != &other) {
        EVP_MD_CTX_free(ctx_);
        ctx_ = other.ctx_;
        other.ctx_ = nullptr;
    }
    return *this;
}

void Sha256::update(const void* data, std::size_t len) {
    check(EVP_DigestUpdate(ctx_, data, len), "SHA-256 update failed");
}

Digest Sha256::peek() const {
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    if (copy == nullptr) throw std::bad_alloc();
    Digest d{};
    // Finalising ends a context, so it is done on a duplicate and ctx_ can still be fed.
    int ok = EVP_MD_CTX_copy_ex(copy, ctx_);
    if (ok == 1) ok = EVP_DigestFinal_ex(copy, d.data(), nullptr);
    // Freed before the check, which may throw.
    EVP_MD_CTX_free(copy);
    check(ok, "SHA-256 copy failed");
    return d;
}

Sha256 Sha256::copy() const {
    // `out` owns the new context at once, so its destructor frees it if the copy fails.
    Sha256 out(EVP_MD_CTX_new());
    if (out.ctx_ == nullptr) throw std::bad_alloc();
    check(EVP_MD_CTX_copy_ex(out.ctx_, ctx_), "SHA-256 copy failed");
    return out;
}

Digest Sha256::finish() {
    Digest d{};
    check(EVP_DigestFinal_ex(ctx_, d.data(), nullptr), "SHA-256 final failed");
    return d;
}

void Sha256::restart() { check(EVP_DigestInit_ex2(ctx_, sha256_method(), nullptr), "SHA-256 initialisation failed"); }

Digest Sha256::of(const void* data, std::size_t len) {
    Sha256 sha;
    sha.update(data, len);
    return sha.finish();
}

}  // namespace larkhold
