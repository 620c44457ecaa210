// The primitives taken from OpenSSL's libcrypto.
// SHA-1's plain state API is marked deprecated in OpenSSL 3 in favour of EVP, but it
// is still shipped and is what PBKDF2 needs to be fast; see Sha1.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <climits>

#include "platform/crypto/KeyDerivation.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/crypto/detail/Pbkdf2.h"

namespace ringfall::platform::crypto {

namespace {
// SHA-1's plain state: copying one is a copy of a few words, which is what makes
// the key derivation's 1000 iterations cheap (the EVP interface copies a provider
// context each time, several times slower).
struct Sha1 {
  SHA_CTX c{};
  Sha1() = default;
  Sha1(const Sha1&) = default;
  Sha1& operator=(const Sha1&) = default;
  ~Sha1() { OPENSSL_cleanse(&c, sizeof c); }
  bool Start() { return SHA1_Init(&c) == 1; }
  bool Add(const uint8_t* data, size_t n) { return SHA1_Update(&c, data, n) == 1; }
  bool Finish(uint8_t* out) { return SHA1_Final(out, &c) == 1; }
};
}  // namespace

bool Pbkdf2HmacSha1(std::string_view password, std::span<const uint8_t> salt, int iterations, std::span<uint8_t> key) {
  return detail::Pbkdf2<Sha1>(password, salt, iterations, key);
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
