// The primitives taken from OpenSSL's libcrypto.
// SHA-1's plain state API is marked deprecated in OpenSSL 3 in favour of EVP, but it
// is still shipped and is what PBKDF2 needs to be fast; see Pbkdf2HmacSha1.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <climits>

#include "platform/crypto/KeyDerivation.h"
#include "platform/crypto/SecureRandom.h"

namespace ringfall::platform::crypto {

namespace {
constexpr size_t kSha1Size = 20;
constexpr size_t kSha1Block = 64;

// One HMAC from the key's inner and outer pad states, which were hashed once up
// front; copying a plain SHA-1 state is what makes 1000 iterations cheap (the
// EVP interface copies a provider context each time, several times slower).
void Hmac(const SHA_CTX& inner, const SHA_CTX& outer, const uint8_t* a, size_t alen, const uint8_t* b, size_t blen,
          uint8_t* out) {
  SHA_CTX c = inner;
  SHA1_Update(&c, a, alen);
  if (blen) SHA1_Update(&c, b, blen);
  uint8_t mid[kSha1Size];
  SHA1_Final(mid, &c);
  c = outer;
  SHA1_Update(&c, mid, kSha1Size);
  SHA1_Final(out, &c);
}
}  // namespace

bool Pbkdf2HmacSha1(std::string_view password, std::span<const uint8_t> salt, int iterations, std::span<uint8_t> key) {
  if (key.empty() || iterations < 1) {
    SecureWipe(key);
    return false;
  }
  // HMAC key: the password, or its digest when longer than a block.
  uint8_t k[kSha1Block] = {};
  if (password.size() > kSha1Block)
    SHA1(reinterpret_cast<const uint8_t*>(password.data()), password.size(), k);
  else
    std::copy(password.begin(), password.end(), k);
  uint8_t pad[kSha1Block];
  SHA_CTX inner, outer;
  for (size_t i = 0; i < kSha1Block; ++i) pad[i] = static_cast<uint8_t>(k[i] ^ 0x36);
  SHA1_Init(&inner);
  SHA1_Update(&inner, pad, kSha1Block);
  for (size_t i = 0; i < kSha1Block; ++i) pad[i] = static_cast<uint8_t>(k[i] ^ 0x5c);
  SHA1_Init(&outer);
  SHA1_Update(&outer, pad, kSha1Block);
  SecureWipe(std::span<uint8_t>(k, sizeof k));
  SecureWipe(std::span<uint8_t>(pad, sizeof pad));

  uint8_t u[kSha1Size], t[kSha1Size];
  for (uint32_t block = 1, done = 0; done < key.size(); ++block) {
    const uint8_t counter[4] = {static_cast<uint8_t>(block >> 24), static_cast<uint8_t>(block >> 16),
                                static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block)};
    Hmac(inner, outer, salt.data(), salt.size(), counter, sizeof counter, u);
    std::copy(u, u + kSha1Size, t);
    for (int j = 1; j < iterations; ++j) {
      Hmac(inner, outer, u, kSha1Size, nullptr, 0, u);
      for (size_t b = 0; b < kSha1Size; ++b) t[b] ^= u[b];
    }
    size_t take = std::min(kSha1Size, key.size() - done);
    std::copy(t, t + take, key.begin() + static_cast<std::ptrdiff_t>(done));
    done += static_cast<uint32_t>(take);
  }
  SecureWipe(std::span<uint8_t>(u, sizeof u));
  SecureWipe(std::span<uint8_t>(t, sizeof t));
  OPENSSL_cleanse(&inner, sizeof inner);
  OPENSSL_cleanse(&outer, sizeof outer);
  return true;
}

bool FillSecureRandom(std::span<uint8_t> out) {
  if (out.empty()) return true;
  if (out.size() > INT_MAX) return false;
  return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

void SecureWipe(std::span<uint8_t> bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

}  // namespace ringfall::platform::crypto
