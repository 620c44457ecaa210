#pragma once
// PBKDF2 with HMAC-SHA1 (KeyDerivation.h), written once over the SHA-1 of the
// build's crypto library: each crypto backend hands in its own state.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/crypto/SecureRandom.h"

namespace ringfall::platform::crypto::detail {

inline constexpr size_t kSha1Size = 20;
inline constexpr size_t kSha1Block = 64;

// A `Sha1` is a SHA-1 state that is wiped when it goes; a copy of one (made or
// assigned) goes on from where the other stands. Each step is false when the
// library fails:
//   bool Start();
//   bool Add(const uint8_t* data, size_t n);
//   bool Finish(uint8_t* out);  // kSha1Size bytes

// HMAC-SHA1 under one key. The key's inner and outer pad states are hashed once up
// front and copied for each message: that is what makes 1000 iterations cheap.
template <class Sha1>
class HmacSha1 {
 public:
  explicit HmacSha1(std::string_view key) {
    // The key, or its digest when longer than a block.
    uint8_t k[kSha1Block] = {};
    if (key.size() > kSha1Block)
      ok_ = work_.Start() && work_.Add(reinterpret_cast<const uint8_t*>(key.data()), key.size()) && work_.Finish(k);
    else
      std::copy(key.begin(), key.end(), k);
    uint8_t pad[kSha1Block];
    for (size_t i = 0; i < kSha1Block; ++i) pad[i] = static_cast<uint8_t>(k[i] ^ 0x36);
    ok_ = ok_ && inner_.Start() && inner_.Add(pad, kSha1Block);
    for (size_t i = 0; i < kSha1Block; ++i) pad[i] = static_cast<uint8_t>(k[i] ^ 0x5c);
    ok_ = ok_ && outer_.Start() && outer_.Add(pad, kSha1Block);
    SecureWipe(k);
    SecureWipe(pad);
  }
  HmacSha1(const HmacSha1&) = delete;
  HmacSha1& operator=(const HmacSha1&) = delete;
  ~HmacSha1() { SecureWipe(mid_); }

  // False once the library has failed.
  bool ok() const { return ok_; }

  // `out` (kSha1Size bytes, which may be `a`) = the HMAC of a's alen bytes followed by b's blen.
  bool Mac(const uint8_t* a, size_t alen, const uint8_t* b, size_t blen, uint8_t* out) {
    work_ = inner_;
    ok_ = ok_ && work_.Add(a, alen) && (!blen || work_.Add(b, blen)) && work_.Finish(mid_);
    work_ = outer_;
    ok_ = ok_ && work_.Add(mid_, kSha1Size) && work_.Finish(out);
    return ok_;
  }

 private:
  Sha1 inner_, outer_;
  Sha1 work_;  // the state being hashed, kept from message to message
  uint8_t mid_[kSha1Size] = {};
  bool ok_ = true;
};

// Pbkdf2HmacSha1 (KeyDerivation.h) with the SHA-1 `Sha1`.
template <class Sha1>
bool Pbkdf2(std::string_view password, std::span<const uint8_t> salt, int iterations, std::span<uint8_t> key) {
  bool ok = !key.empty() && iterations >= 1;
  if (ok) {
    HmacSha1<Sha1> hmac(password);
    uint8_t u[kSha1Size], t[kSha1Size];
    for (uint32_t block = 1, done = 0; hmac.ok() && done < key.size(); ++block) {
      const uint8_t counter[4] = {static_cast<uint8_t>(block >> 24), static_cast<uint8_t>(block >> 16),
                                  static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block)};
      hmac.Mac(salt.data(), salt.size(), counter, sizeof counter, u);
      std::copy(u, u + kSha1Size, t);
      for (int j = 1; j < iterations && hmac.ok(); ++j) {
        hmac.Mac(u, kSha1Size, nullptr, 0, u);
        for (size_t b = 0; b < kSha1Size; ++b) t[b] ^= u[b];
      }
      const size_t take = std::min(kSha1Size, key.size() - done);
      std::copy(t, t + take, key.begin() + static_cast<std::ptrdiff_t>(done));
      done += static_cast<uint32_t>(take);
    }
    ok = hmac.ok();
    SecureWipe(u);
    SecureWipe(t);
  }
  if (!ok) SecureWipe(key);
  return ok;
}

}  // namespace ringfall::platform::crypto::detail
