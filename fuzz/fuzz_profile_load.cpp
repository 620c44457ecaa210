// Feeds arbitrary bytes to the save file's load path: envelope, then the record's
// JSON, then the repairs. Nothing may crash, leak or hang, and whatever comes out
// must be a playable record that writes back to itself.
//
// An input that starts with '{' is also sealed under the game's pass phrase and
// read as a whole save file: random bytes almost never get through the cipher,
// so this is how the record's reader behind it gets fuzzed (with the text the
// game would hand it, after the cipher's own UTF-8 repair).
//
// The pass phrase's key derivation (a thousand rounds of HMAC-SHA1) would take
// nearly all the time: the key for the sealing salt is derived once, and any
// other salt (random bytes that passed the envelope's checks) gets a stand-in
// key, as wrong for it as the real derivation's would be for random bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <utility>
#include <string_view>

#include "player/BallSkin.h"
#include "player/Profile.h"
#include "player/UserData.h"
#include "player/detail/SecurityEnvelope.h"

namespace {

using ringfall::BallSkin;
using ringfall::Profile;
using ringfall::UserData;

void Require(bool ok) {
  if (!ok) std::abort();
}

// A record read back from its own JSON is the same record.
void RequireRoundTrip(const UserData& record) {
  std::optional<UserData> again = UserData::FromJson(record.ToJson());
  Require(again.has_value() && *again == record);
}

// A fixed salt and iv keep every run of an input the same.
constexpr std::array<uint8_t, 32> kSalt = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                           17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
constexpr std::array<uint8_t, 32> kIv = {201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211,
                                         212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222,
                                         223, 224, 225, 226, 227, 228, 229, 230, 231, 232};

// The salt of the save file among the seeds (sealed_profile.txt), whose
// mutations keep it: its real key too, so its record is read as the game reads it.
constexpr std::array<uint8_t, 32> kSeedSalt = {18,  17,  157, 50,  159, 233, 25,  6,   195, 167, 74,
                                               46,  225, 41,  49,  45,  244, 74,  47,  155, 125, 165,
                                               82,  28,  161, 97,  166, 81,  235, 107, 132, 164};

using Key = std::array<uint8_t, 32>;
Key RealKey(const std::array<uint8_t, 32>& salt) {
  Key k{};
  ringfall::detail::DerivePassPhraseKey(Profile::PASSPHASE, salt, k);
  return k;
}
const Key& SealingKey() {
  static const Key key = RealKey(kSalt);
  return key;
}

void Derive(std::span<const uint8_t> salt, std::span<uint8_t> key) {
  static const Key seedKey = RealKey(kSeedSalt);
  for (const auto& [known, real] : {std::pair{&kSalt, &SealingKey()}, std::pair{&kSeedSalt, &seedKey}}) {
    if (std::equal(salt.begin(), salt.end(), known->begin(), known->end())) {
      std::copy(real->begin(), real->end(), key.begin());
      return;
    }
  }
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(salt[i % salt.size()] ^ 0x5c ^ i);
}

void LoadSaveText(std::string_view text, const BallSkin& firstSkin) {
  std::optional<UserData> record = Profile::OpenSaveText(text, Derive);
  const bool opened = record.has_value();
  Profile::RepairRecord(record, &firstSkin);
  Require(record.has_value());
  Require(record->level >= 1);
  Require(!record->ballSkin.empty());
  Require(!record->ballSkins.empty());
  // A fresh record is the same every time: its round trip is checked once.
  static const bool freshChecked = [&] {
    std::optional<UserData> fresh;
    Profile::RepairRecord(fresh, &firstSkin);
    RequireRoundTrip(*fresh);
    return true;
  }();
  if (opened || !freshChecked) RequireRoundTrip(*record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The profile never reads a file this large.
  if (size > Profile::kMaxSaveFileBytes) return 0;
  static const BallSkin firstSkin = [] {
    BallSkin s;
    s.id = "ball_classic";
    return s;
  }();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  LoadSaveText(text, firstSkin);

  if (size > 0 && data[0] == '{') {
    LoadSaveText(ringfall::detail::SealEnvelope(text, SealingKey(), kSalt, kIv), firstSkin);
  }
  return 0;
}
