// The primitives for the browser build: SHA-1 from mbedtls (OpenSSL's libcrypto
// would add more than a megabyte to the download) and the browser's secure random
// source, which emscripten's getentropy reads (crypto.getRandomValues).
#include <mbedtls/platform_util.h>
#include <mbedtls/sha1.h>
#include <unistd.h>

#include <algorithm>

#include "platform/crypto/KeyDerivation.h"
#include "platform/crypto/SecureRandom.h"

namespace ringfall::platform::crypto {

namespace {
constexpr size_t kSha1Size = 20;
constexpr size_t kSha1Block = 64;
// getentropy hands out at most this many bytes a call.
constexpr size_t kEntropyChunk = 256;

// A SHA-1 state that is wiped when it goes.
struct Sha1 {
  mbedtls_sha1_context c;
  Sha1() { mbedtls_sha1_init(&c); }
  Sha1(const Sha1& other) : Sha1() { mbedtls_sha1_clone(&c, &other.c); }
  Sha1& operator=(const Sha1&) = delete;
  ~Sha1() { mbedtls_sha1_free(&c); }
  bool Start() { return mbedtls_sha1_starts_ret(&c) == 0; }
  bool Add(const uint8_t* data, size_t n) { return mbedtls_sha1_update_ret(&c, data, n) == 0; }
  bool Finish(uint8_t* out) { return mbedtls_sha1_finish_ret(&c, out) == 0; }
};

// One HMAC from the key's inner and outer pad states, hashed once up front and
// copied for each of the many iterations.
bool Hmac(const Sha1& inner, const Sha1& outer, const uint8_t* a, size_t alen, const uint8_t* b, size_t blen,
          uint8_t* out) {
  uint8_t mid[kSha1Size];
  Sha1 c = inner;
  bool ok = c.Add(a, alen) && (!blen || c.Add(b, blen)) && c.Finish(mid);
  Sha1 d = outer;
  ok = ok && d.Add(mid, kSha1Size) && d.Finish(out);
  mbedtls_platform_zeroize(mid, sizeof mid);
  return ok;
}

bool DeriveInto(std::string_view password, std::span<const uint8_t> salt, int iterations, std::span<uint8_t> key) {
  // HMAC key: the password, or its digest when longer than a block.
  uint8_t k[kSha1Block] = {};
  if (password.size() > kSha1Block) {
    if (mbedtls_sha1_ret(reinterpret_cast<const uint8_t*>(password.data()), password.size(), k) != 0) return false;
  } else {
    std::copy(password.begin(), password.end(), k);
  }
  uint8_t pad[kSha1Block];
  Sha1 inner, outer;
  for (size_t i = 0; i < kSha1Block; ++i) pad[i] = static_cast<uint8_t>(k[i] ^ 0x36);
  bool ok = inner.Start() && inner.Add(pad, kSha1Block);
  for (size_t i = 0; i < kSha1Block; ++i) pad[i] = static_cast<uint8_t>(k[i] ^ 0x5c);
  ok = ok && outer.Start() && outer.Add(pad, kSha1Block);
  SecureWipe(std::span<uint8_t>(k, sizeof k));
  SecureWipe(std::span<uint8_t>(pad, sizeof pad));

  uint8_t u[kSha1Size], t[kSha1Size];
  for (uint32_t block = 1, done = 0; ok && done < key.size(); ++block) {
    const uint8_t counter[4] = {static_cast<uint8_t>(block >> 24), static_cast<uint8_t>(block >> 16),
                                static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block)};
    ok = Hmac(inner, outer, salt.data(), salt.size(), counter, sizeof counter, u);
    std::copy(u, u + kSha1Size, t);
    for (int j = 1; ok && j < iterations; ++j) {
      ok = Hmac(inner, outer, u, kSha1Size, nullptr, 0, u);
      for (size_t b = 0; b < kSha1Size; ++b) t[b] ^= u[b];
    }
    size_t take = std::min(kSha1Size, key.size() - done);
    std::copy(t, t + take, key.begin() + static_cast<std::ptrdiff_t>(done));
    done += static_cast<uint32_t>(take);
  }
  SecureWipe(std::span<uint8_t>(u, sizeof u));
  SecureWipe(std::span<uint8_t>(t, sizeof t));
  return ok;
}
}  // namespace

bool Pbkdf2HmacSha1(std::string_view password, std::span<const uint8_t> salt, int iterations, std::span<uint8_t> key) {
  if (key.empty() || iterations < 1 || !DeriveInto(password, salt, iterations, key)) {
    SecureWipe(key);
    return false;
  }
  return true;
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
