// The remote tuning: every remote key with its default, and the remote values
// copied into the tuning, each kept only within its sane range.
#include <cmath>
#include <cstdint>

#include "foundation/Config.h"
#include "platform/log/Debug.h"
#include "shell/GameManager.h"

namespace ringfall {

using platform::Debug;
using services::RemoteConfigService;
using services::RemoteDefault;

namespace {

// Sane ranges of the remote numbers: a value outside keeps the registered default.
constexpr int64_t kMinLayersLow = 10, kLayersHigh = 1000;
constexpr double kJumpLowMax = 2.0;
constexpr int64_t kGamesForRatingMax = 1000000;
// More than this per win would fill the wallet past anything the shop asks.
constexpr int64_t kCoinsPerWinMax = 100000;
constexpr int64_t kMiniXPromoSizeMax = 4096;
constexpr size_t kAdAppKeyMaxLength = 128;

// The remote integer narrowed to the 32-bit field: its low 32 bits.
int Narrow(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

int DefaultInt(const std::map<std::string, RemoteDefault>& defaults, const std::string& key) {
  return Narrow(std::get<int64_t>(defaults.at(key)));
}

void OutOfRange(const std::string& key, const std::string& value) {
  Debug::LogWarning("Config: the remote value " + value + " of \"" + key + "\" is out of range; the default is kept");
}

// An integer key, narrowed, kept when within [lo, hi].
int ReadInt(const RemoteConfigService& rc, const std::map<std::string, RemoteDefault>& defaults, const std::string& key,
            int64_t lo, int64_t hi) {
  int v = Narrow(rc.GetValue(key).LongValue());
  if (v < lo || v > hi) {
    OutOfRange(key, std::to_string(v));
    return DefaultInt(defaults, key);
  }
  return v;
}

bool IsPrintable(const std::string& s) {
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f) return false;
  }
  return true;
}

}  // namespace

std::map<std::string, RemoteDefault> GameManager::RemoteDefaults() {
  return {
      {Config::AD_APP_KEY_REMOTE_KEY, RemoteDefault(Config::AD_DEFAULT_APP_KEY)},
      {"mini_xpromo_width", RemoteDefault(int64_t{584})},
      {"mini_xpromo_height", RemoteDefault(int64_t{660})},
      {"interstitial_as_rewarded_video", RemoteDefault(false)},
      {"games_for_rating", RemoteDefault(int64_t{10})},
      {"default_music", RemoteDefault(false)},
      {"safe_in_combo", RemoteDefault(false)},
      {"jump_low", RemoteDefault(static_cast<double>(0.18f))},
      {"min_layers", RemoteDefault(int64_t{50})},
      {"max_layers", RemoteDefault(int64_t{150})},
      {"new_level_design", RemoteDefault(false)},
      {"show_score", RemoteDefault(false)},
      {"coins_per_win", RemoteDefault(int64_t{10})},
      // Registered and fetched, but not kept.
      {"mini_xpromo_start_hour", RemoteDefault(int64_t{-1})},
      {"continue_count_down_time", RemoteDefault(int64_t{5})},
      {"vibration_duration", RemoteDefault(int64_t{25})},
      {"vibration_amplitupe", RemoteDefault(int64_t{100})},
      {"level_test", RemoteDefault(false)},
      {"mini_xpromo_config_url", RemoteDefault(std::string())},
      {"mini_xpromo_config_version", RemoteDefault(int64_t{0})},
      {"country", RemoteDefault(int64_t{0})},
  };
}

void GameManager::CopyRemoteValues(Config& config, const RemoteConfigService& rc) {
  const auto defaults = RemoteDefaults();
  std::string key = rc.GetValue(Config::AD_APP_KEY_REMOTE_KEY).StringValue();
  if (key.empty() || key.size() > kAdAppKeyMaxLength || !IsPrintable(key)) {
    OutOfRange(Config::AD_APP_KEY_REMOTE_KEY, "(text)");
    key = Config::AD_DEFAULT_APP_KEY;
  }
  config.SetAdAppKey(key);
  config.SetMiniXPromoWidth(ReadInt(rc, defaults, "mini_xpromo_width", 1, kMiniXPromoSizeMax));
  config.SetMiniXPromoHeight(ReadInt(rc, defaults, "mini_xpromo_height", 1, kMiniXPromoSizeMax));
  config.SetInterstitialAsRewadedVideo(rc.GetValue("interstitial_as_rewarded_video").BooleanValue());
  config.SetGamesForRating(ReadInt(rc, defaults, "games_for_rating", 1, kGamesForRatingMax));
  config.SetCoinsPerWin(ReadInt(rc, defaults, "coins_per_win", 0, kCoinsPerWinMax));
  config.DefaultMusic = rc.GetValue("default_music").BooleanValue();
  config.SetSafeInCombo(rc.GetValue("safe_in_combo").BooleanValue());

  double jumpLow = rc.GetValue("jump_low").DoubleValue();
  if (!(jumpLow > 0.0 && jumpLow <= kJumpLowMax)) {
    OutOfRange("jump_low", std::to_string(jumpLow));
    jumpLow = std::get<double>(defaults.at("jump_low"));
  }
  config.JumpHeightLow = static_cast<float>(jumpLow);

  int minLayers = ReadInt(rc, defaults, "min_layers", kMinLayersLow, kLayersHigh);
  int maxLayers = ReadInt(rc, defaults, "max_layers", kMinLayersLow, kLayersHigh);
  if (minLayers > maxLayers) {
    OutOfRange("min_layers", std::to_string(minLayers) + " (above max_layers " + std::to_string(maxLayers) + ")");
    minLayers = DefaultInt(defaults, "min_layers");
    maxLayers = DefaultInt(defaults, "max_layers");
  }
  config.MinLayers = minLayers;
  config.MaxLayers = maxLayers;

  config.NewLevelDesign = rc.GetValue("new_level_design").BooleanValue();
  config.ShowScore = rc.GetValue("show_score").BooleanValue();
}

}  // namespace ringfall
