// Feeds arbitrary bytes to the save file's load path: envelope, then the record's
// JSON, then the repairs. Nothing may crash, leak or hang, and whatever comes out
// must be a playable record that writes back to itself.
//
// An input that starts with '{' is also read as the record's JSON directly and,
// sealed under the game's pass phrase, as a whole save file: random bytes almost
// never get through the cipher, so this is how the reader behind it gets fuzzed.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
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

void LoadSaveText(std::string_view text, const BallSkin& firstSkin) {
  std::optional<UserData> record = Profile::OpenSaveText(text, Profile::PASSPHASE);
  Profile::RepairRecord(record, &firstSkin);
  Require(record.has_value());
  Require(record->level >= 1);
  Require(!record->ballSkin.empty());
  Require(!record->ballSkins.empty());
  RequireRoundTrip(*record);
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
    if (std::optional<UserData> direct = UserData::FromJson(text)) RequireRoundTrip(*direct);
    // A fixed salt and iv keep every run of an input the same.
    static constexpr std::array<uint8_t, 32> kSalt = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                                      17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    static constexpr std::array<uint8_t, 32> kIv = {201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211,
                                                    212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222,
                                                    223, 224, 225, 226, 227, 228, 229, 230, 231, 232};
    LoadSaveText(ringfall::detail::EncryptWithSaltAndIv(text, Profile::PASSPHASE, kSalt, kIv), firstSkin);
  }
  return 0;
}
