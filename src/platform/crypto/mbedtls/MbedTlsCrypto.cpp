// The primitives for the browser build: SHA-1 from mbedtls (OpenSSL's libcrypto
// would add more than a megabyte to the download) and the browser's secure random
// source, which emscripten's getentropy reads (crypto.getRandomValues).
#include <mbedtls/platform_util.h>
#include <mbedtls/sha1.h>
#include <unistd.h>

#include <algorithm>

#include "platform/crypto/KeyDerivation.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/crypto/detail/Pbkdf2.h"

namespace ringfall::platform::crypto {

namespace {
// getentropy hands out at most this many bytes a call.
constexpr size_t kEntropyChunk = 256;

// A SHA-1 state that is wiped when it goes.
struct Sha1 {
  mbedtls_sha1_context c;
  Sha1() { mbedtls_sha1_init(&c); }
  Sha1(const Sha1& other) : Sha1() { mbedtls_sha1_clone(&c, &other.c); }
  Sha1& operator=(const Sha1& other) {
    mbedtls_sha1_clone(&c, &other.c);
    return *this;
  }
  ~Sha1() { mbedtls_sha1_free(&c); }
  bool Start() { return mbedtls_sha1_starts_ret(&c) == 0; }
  bool Add(const uint8_t* data, size_t n) { return mbedtls_sha1_update_ret(&c, data, n) == 0; }
  bool Finish(uint8_t* out) { return mbedtls_sha1_finish_ret(&c, out) == 0; }
};
}  // namespace

bool Pbkdf2HmacSha1(std::string_view password, std::span<const uint8_t> salt, int iterations, std::span<uint8_t> key) {
  return detail::Pbkdf2<Sha1>(password, salt, iterations, key);
}

bool FillSecureRandom(std::span<uint8_t> out) {
  for (size_t done = 0; done < out.size();) {
    size_t n = std::min(kEntropyChunk, out.size() - done);
    if (getentropy(out.data() + done, n) != 0) return false;
    done += n;
  }
  return true;
}

void SecureWipe(std::span<uint8_t> bytes) {
  if (!bytes.empty()) mbedtls_platform_zeroize(bytes.data(), bytes.size());
}

}  // namespace ringfall::platform::crypto
