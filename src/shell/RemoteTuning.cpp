// The remote tuning: every remote key with its default, and the remote values
// copied into the tuning, each kept only within its sane range.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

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
// A bigger multiplier would turn one video into more than the shop's dearest skin.
constexpr int64_t kCoinsVideoMultiplierMax = 10;
// The daily gift: at most a month of days, each at most what a win may grant.
constexpr size_t kDailyGiftDaysMax = 31;
constexpr int64_t kDailyGiftCoinsMax = kCoinsPerWinMax;
const char* const kDailyGiftCoinsDefault = "20,30,40,50,60,70,100";

int DefaultInt(const std::map<std::string, RemoteDefault>& defaults, const std::string& key) {
  return static_cast<int>(std::get<int64_t>(defaults.at(key)));
}

// Only logs; putting the default in place is left to the caller.
void OutOfRange(const std::string& key, const std::string& value) {
  Debug::LogWarning("Config: the remote value " + value + " of \"" + key + "\" is out of range; the default is kept");
}

// An integer key, kept when within [lo, hi] (every range lies within an int):
// the whole 64-bit value is checked, so a number past 32 bits never wraps into range.
int ReadInt(const RemoteConfigService& rc, const std::map<std::string, RemoteDefault>& defaults, const std::string& key,
            int64_t lo, int64_t hi) {
  const int64_t v = rc.GetValue(key).LongValue();
  if (v < lo || v > hi) {
    OutOfRange(key, std::to_string(v));
    return DefaultInt(defaults, key);
  }
  return static_cast<int>(v);
}

// The daily gift's list: whole numbers separated by commas (spaces around them
// allowed), each within [1, kDailyGiftCoinsMax]. Blank text, or a single 0, is
// the list that turns the gift off; anything else is not a list (nothing).
std::optional<std::vector<int>> ParseCoinList(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  auto trim = [&](std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
  };
  text = trim(text);
  if (text.empty() || text == "0") return std::vector<int>{};
  std::vector<int> coins;
  while (true) {
    const size_t comma = text.find(',');
    const std::string_view item = trim(text.substr(0, comma));
    if (item.empty() || item.size() > 9 || coins.size() == kDailyGiftDaysMax) return std::nullopt;
    int64_t v = 0;
    for (char c : item) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + (c - '0');
    }
    if (v < 1 || v > kDailyGiftCoinsMax) return std::nullopt;
    coins.push_back(static_cast<int>(v));
    if (comma == std::string_view::npos) return coins;
    text = text.substr(comma + 1);
  }
}

// Accepts bytes 0x20 to 0x7e, so a tab, a newline or any byte of a non-ASCII UTF-8 character is
// refused. An empty string passes, which is why the caller tests for that separately.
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
      {"fire_trail", RemoteDefault(true)},
      {"chain_count", RemoteDefault(true)},
      {"small_shards", RemoteDefault(true)},
      {"coins_video_multiplier", RemoteDefault(int64_t{3})},
      {"daily_gift_coins", RemoteDefault(std::string(kDailyGiftCoinsDefault))},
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

GameManager::RemoteValues GameManager::ReadRemoteValues(const RemoteConfigService& rc) {
  const auto defaults = RemoteDefaults();
  RemoteValues v;
  v.adAppKey = rc.GetValue(Config::AD_APP_KEY_REMOTE_KEY).StringValue();
  if (v.adAppKey.empty() || v.adAppKey.size() > kAdAppKeyMaxLength || !IsPrintable(v.adAppKey)) {
    OutOfRange(Config::AD_APP_KEY_REMOTE_KEY, "(text)");
    v.adAppKey = Config::AD_DEFAULT_APP_KEY;
  }
  v.miniXPromoWidth = ReadInt(rc, defaults, "mini_xpromo_width", 1, kMiniXPromoSizeMax);
  v.miniXPromoHeight = ReadInt(rc, defaults, "mini_xpromo_height", 1, kMiniXPromoSizeMax);
  v.interstitialAsRewadedVideo = rc.GetValue("interstitial_as_rewarded_video").BooleanValue();
  v.gamesForRating = ReadInt(rc, defaults, "games_for_rating", 1, kGamesForRatingMax);
  v.coinsPerWin = ReadInt(rc, defaults, "coins_per_win", 0, kCoinsPerWinMax);
  v.coinsVideoMultiplier = ReadInt(rc, defaults, "coins_video_multiplier", 0, kCoinsVideoMultiplierMax);
  const std::string giftText = rc.GetValue("daily_gift_coins").StringValue();
  std::optional<std::vector<int>> gift = ParseCoinList(giftText);
  if (!gift) {
    OutOfRange("daily_gift_coins", "\"" + giftText.substr(0, 64) + "\"");
    gift = ParseCoinList(kDailyGiftCoinsDefault);
  }
  v.dailyGiftCoins = std::move(*gift);
  v.defaultMusic = rc.GetValue("default_music").BooleanValue();
  v.safeInCombo = rc.GetValue("safe_in_combo").BooleanValue();

  double jumpLow = rc.GetValue("jump_low").DoubleValue();
  if (!(jumpLow > 0.0 && jumpLow <= kJumpLowMax)) {
    OutOfRange("jump_low", std::to_string(jumpLow));
    jumpLow = std::get<double>(defaults.at("jump_low"));
  }
  v.jumpHeightLow = static_cast<float>(jumpLow);

  v.minLayers = ReadInt(rc, defaults, "min_layers", kMinLayersLow, kLayersHigh);
  v.maxLayers = ReadInt(rc, defaults, "max_layers", kMinLayersLow, kLayersHigh);
  if (v.minLayers > v.maxLayers) {
    OutOfRange("min_layers", std::to_string(v.minLayers) + " (above max_layers " + std::to_string(v.maxLayers) + ")");
    v.minLayers = DefaultInt(defaults, "min_layers");
    v.maxLayers = DefaultInt(defaults, "max_layers");
  }
  v.newLevelDesign = rc.GetValue("new_level_design").BooleanValue();
  v.showScore = rc.GetValue("show_score").BooleanValue();
  v.fireTrail = rc.GetValue("fire_trail").BooleanValue();
  v.chainCount = rc.GetValue("chain_count").BooleanValue();
  v.smallShards = rc.GetValue("small_shards").BooleanValue();
  return v;
}

void GameManager::Apply(Config& config, const RemoteValues& v) {
  config.SetAdAppKey(v.adAppKey);
  config.SetMiniXPromoWidth(v.miniXPromoWidth);
  config.SetMiniXPromoHeight(v.miniXPromoHeight);
  config.SetInterstitialAsRewadedVideo(v.interstitialAsRewadedVideo);
  config.SetGamesForRating(v.gamesForRating);
  config.SetCoinsPerWin(v.coinsPerWin);
  config.SetCoinsVideoMultiplier(v.coinsVideoMultiplier);
  config.SetDailyGiftCoins(v.dailyGiftCoins);
  config.DefaultMusic = v.defaultMusic;
  config.SetSafeInCombo(v.safeInCombo);
  config.JumpHeightLow = v.jumpHeightLow;
  config.MinLayers = v.minLayers;
  config.MaxLayers = v.maxLayers;
  config.NewLevelDesign = v.newLevelDesign;
  config.ShowScore = v.showScore;
  config.SetFireTrail(v.fireTrail);
  config.SetChainCount(v.chainCount);
  config.SetSmallShards(v.smallShards);
}

}  // namespace ringfall
